#pragma once

// An eventfd that wakes a thread blocked in poll(): wake() from any thread,
// poll on fd() for POLLIN, drain() after waking up.
class PollWaker
{
public:
    PollWaker();
    ~PollWaker();
    PollWaker(const PollWaker &) = delete;
    PollWaker &operator=(const PollWaker &) = delete;

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    void wake();
    void drain();

private:
    int m_fd = -1;
};
