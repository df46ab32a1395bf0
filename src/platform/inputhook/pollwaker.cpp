#include "pollwaker.h"

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

PollWaker::PollWaker()
    : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{ }

PollWaker::~PollWaker()
{
    if (m_fd >= 0)
        close(m_fd);
}

void PollWaker::wake()
{
    const std::uint64_t one = 1;
    // A full counter already wakes the reader; nothing else can fail here.
    [[maybe_unused]] const ssize_t written = write(m_fd, &one, sizeof one);
}

void PollWaker::drain()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(m_fd, &count, sizeof count);
}
