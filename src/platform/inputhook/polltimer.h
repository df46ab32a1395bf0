#pragma once

#include <chrono>

// A timerfd on the monotonic clock that a thread blocked in poll() waits on
// beside its other descriptors: arm() sets a deadline, fd() turns readable
// when it has passed, expired() is called after that. Arming the same
// deadline again costs nothing, so a loop may arm it after every round
// without a system call, unlike a poll() timeout, which sets and cancels a
// kernel timer on every wait.
class PollTimer
{
public:
    using Clock = std::chrono::steady_clock;

    PollTimer();
    ~PollTimer();
    PollTimer(const PollTimer &) = delete;
    PollTimer &operator=(const PollTimer &) = delete;

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // Fires once at deadline; Clock::time_point::max() asks for none (a
    // timer already set is left to fire: a spurious round costs less than a
    // system call that cancels it). Returns false when the timer could not be
    // set.
    bool arm(Clock::time_point deadline);
    // Clears the readable state after the timer fired.
    void expired();

private:
    int m_fd = -1;
    Clock::time_point m_armed = Clock::time_point::max();
};
