#include "stdinwatcher.h"

#include "stoplinedetector.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

struct StdinWatcher::Shared
{
    int inputFd = -1;
    int wakeFd = -1;
    std::atomic<Reason> reason {Running};

    ~Shared()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }
};

StdinWatcher::StdinWatcher(int inputFd)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->inputFd = inputFd;
}

// The thread keeps its own reference, so the wake descriptor stays valid for
// as long as it can still be written.
StdinWatcher::~StdinWatcher() = default;

bool StdinWatcher::start()
{
    m_shared->wakeFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_shared->wakeFd < 0)
        return false;
    try {
        std::thread(&StdinWatcher::run, m_shared).detach();
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

int StdinWatcher::wakeFd() const
{
    return m_shared->wakeFd;
}

StdinWatcher::Reason StdinWatcher::reason() const
{
    return m_shared->reason.load();
}

void StdinWatcher::run(std::shared_ptr<Shared> shared)
{
    StopLineDetector detector;
    char buffer[512];
    Reason reason = InputClosed;
    for (;;) {
        const ssize_t n = ::read(shared->inputFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (detector.feed(buffer, std::size_t(n))) {
            reason = StopLine;
            break;
        }
    }
    shared->reason.store(reason);
    const std::uint64_t one = 1;
    while (::write(shared->wakeFd, &one, sizeof one) < 0 && errno == EINTR) { }
}
