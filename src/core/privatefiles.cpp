#include "privatefiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool makePrivateFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qWarning().noquote() << "cannot create" << path << std::strerror(errno);
        return false;
    }
    const bool narrowed = ::fchmod(fd, 0600) == 0;
    if (!narrowed)
        qWarning().noquote() << "cannot restrict" << path << std::strerror(errno);
    ::close(fd);
    return narrowed;
}

bool makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path)) {
        qWarning().noquote() << "cannot create the folder" << path;
        return false;
    }
    if (::chmod(QFile::encodeName(path).constData(), 0700) != 0) {
        qWarning().noquote() << "cannot restrict the folder" << path << std::strerror(errno);
        return false;
    }
    return true;
}

void makeSettingsFilePrivate()
{
    // The settings are rewritten through a temporary file that takes the
    // mode of the file it replaces.
    const QString path = QSettings().fileName();
    if (makePrivateFolder(QFileInfo(path).absolutePath()))
        makePrivateFile(path);
}
