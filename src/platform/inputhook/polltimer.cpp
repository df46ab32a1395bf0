#include "polltimer.h"

#include <cstdint>

#include <sys/timerfd.h>
#include <unistd.h>

// steady_clock is CLOCK_MONOTONIC on Linux, so its time points are the
// timer's absolute times.
PollTimer::PollTimer()
    : m_fd(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK))
{ }

PollTimer::~PollTimer()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool PollTimer::arm(Clock::time_point deadline)
{
    if (deadline == Clock::time_point::max() || deadline == m_armed)
        return true;
    using namespace std::chrono;
    const auto since = duration_cast<nanoseconds>(deadline.time_since_epoch()).count();
    itimerspec spec {};
    spec.it_value.tv_sec = since / 1000000000;
    spec.it_value.tv_nsec = since % 1000000000;
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
        spec.it_value.tv_nsec = 1; // zero would disarm it
    if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &spec, nullptr) != 0)
        return false;
    m_armed = deadline;
    return true;
}

void PollTimer::expired()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(m_fd, &count, sizeof count);
    m_armed = Clock::time_point::max();
}
