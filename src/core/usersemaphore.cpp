#include "usersemaphore.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
QString failure(const QString &path)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

UserSemaphore::UserSemaphore(const QString &name)
    : m_path(keyFilePathFor(name))
{ }

UserSemaphore::~UserSemaphore()
{
    release();
    if (m_fd >= 0)
        ::close(m_fd);
}

QString UserSemaphore::keyFilePathFor(const QString &name)
{
    // Qt checks that the folder belongs to the user and is private to them;
    // it gives nothing otherwise.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    return QStringLiteral("%1/%2-%3.lock").arg(folder, name).arg(::getuid());
}

bool UserSemaphore::acquire()
{
    if (m_held)
        return true;
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("no private runtime folder");
        return false;
    }
    if (m_fd < 0) {
        m_fd = ::open(QFile::encodeName(m_path).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            m_error = failure(m_path);
            return false;
        }
    }
    int rc;
    do
        rc = ::flock(m_fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        m_error = failure(m_path);
        return false;
    }
    m_held = true;
    return true;
}

bool UserSemaphore::release()
{
    if (!m_held)
        return false;
    m_held = false;
    return ::flock(m_fd, LOCK_UN) == 0;
}
