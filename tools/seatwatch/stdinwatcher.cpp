#include "stdinwatcher.h"

#include "stoplinedetector.h"

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <system_error>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
void signal(int fd)
{
    const std::uint64_t one = 1;
    while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) { }
}
} // namespace

StdinWatcher::StdinWatcher(int inputFd)
    : m_inputFd(inputFd)
{ }

StdinWatcher::~StdinWatcher()
{
    if (m_thread.joinable()) {
        signal(m_quitFd);
        m_thread.join();
    }
    closeDescriptors();
}

bool StdinWatcher::start()
{
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC);
    m_quitFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_wakeFd < 0 || m_quitFd < 0) {
        closeDescriptors();
        return false;
    }
    try {
        m_thread = std::thread(&StdinWatcher::run, this);
    } catch (const std::system_error &) {
        closeDescriptors();
        return false;
    }
    return true;
}

int StdinWatcher::wakeFd() const
{
    return m_wakeFd;
}

StdinWatcher::Reason StdinWatcher::reason() const
{
    return m_reason.load();
}

void StdinWatcher::run()
{
    StopLineDetector detector;
    char buffer[512];
    pollfd fds[2] = {{m_inputFd, POLLIN, 0}, {m_quitFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents != 0)
            return; // the owner is going: it no longer waits for a reason
        if (fds[0].revents == 0)
            continue;
        const ssize_t n = ::read(m_inputFd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        if (detector.feed(buffer, std::size_t(n))) {
            m_reason.store(StopLine);
            signal(m_wakeFd);
            return;
        }
    }
    m_reason.store(InputClosed);
    signal(m_wakeFd);
}

void StdinWatcher::closeDescriptors()
{
    for (int *fd : {&m_wakeFd, &m_quitFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}
