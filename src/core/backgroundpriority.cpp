#include "core/backgroundpriority.h"

#include <QDebug>
#include <QThread>

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

id_t currentThreadId()
{
    return id_t(syscall(SYS_gettid));
}

} // namespace

namespace BackgroundPriority {

int currentNice()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, currentThreadId());
    return errno == 0 ? nice : 0;
}

bool lowerCurrentThread()
{
    if (currentNice() >= Nice)
        return true;
    if (setpriority(PRIO_PROCESS, currentThreadId(), Nice) == 0) {
        // A thread that lowers itself keeps the processor to the end of its
        // turn, and a new thread got it ahead of the GUI thread: give it
        // up, so that a thread waiting for it at a higher priority runs now.
        QThread::yieldCurrentThread();
        return true;
    }
    qWarning() << "cannot lower a background thread's priority:"
               << qPrintable(qt_error_string(errno));
    return false;
}

} // namespace BackgroundPriority
