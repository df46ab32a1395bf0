#include "endsignals.h"

#include <QDebug>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Where the handler writes: a signal handler reaches nothing but state of
// the whole process.
std::atomic<int> endSignalPipe {-1};

void noteEndSignal(int signal)
{
    const int saved = errno;
    const int fd = endSignalPipe.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        // A full pipe already holds a signal to read.
        [[maybe_unused]] const ssize_t written = write(fd, &number, 1);
    }
    errno = saved;
}

const char *signalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "?";
    }
}

} // namespace

EndSignals::EndSignals(QObject *parent)
    : QObject(parent)
{
    if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning() << "EndSignals: no pipe for the end signals:" << strerror(errno);
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    endSignalPipe.store(m_pipe[1]);
    struct sigaction action
    {
    };
    action.sa_handler = noteEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndSignals)
        sigaction(signal, &action, nullptr);
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::readSignals);
}

EndSignals::~EndSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    if (m_notifier) {
        for (const int signal : kEndSignals)
            sigaction(signal, &action, nullptr);
    }
    endSignalPipe.store(-1);
    for (const int fd : m_pipe) {
        if (fd >= 0)
            close(fd);
    }
}

void EndSignals::readSignals()
{
    unsigned char number = 0;
    while (read(m_pipe[0], &number, 1) == 1) {
        if (m_reported) {
            qInfo().noquote()
                << QStringLiteral("Received signal %1 again; the end is under way").arg(number);
            continue;
        }
        m_reported = true;
        qInfo().noquote() << QStringLiteral("Received signal %1 (%2); quitting")
                                 .arg(number)
                                 .arg(QLatin1String(signalName(number)));
        emit endRequested(number);
    }
}
