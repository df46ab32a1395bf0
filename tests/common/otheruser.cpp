#include "otheruser.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file another user may read and run: a hard link where the file allows
// it (the build's files are large), else a copy with such rights.
bool share(const QString &from, const QString &to)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(from).constData(), &st) != 0)
        return false;
    if ((st.st_mode & 05) == 05
        && ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(from, to)
        && QFile::setPermissions(to,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                     | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                     | QFileDevice::ExeOther);
}

// A folder that the user may enter and read.
bool openFolder(const QString &path)
{
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), 0755) == 0;
}

// The tree under from, folder by folder, with its files shared.
bool shareTree(const QString &from, const QString &to)
{
    if (!openFolder(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !shareTree(entry.filePath(), target) : !share(entry.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

OtherUser::~OtherUser()
{
    if (!m_root.isEmpty())
        QDir(m_root).removeRecursively();
}

bool OtherUser::available()
{
    return ::getuid() == 0 && QFile::exists(QStringLiteral("/usr/bin/setpriv"));
}

bool OtherUser::make()
{
    // Not under TMPDIR or the build tree: a folder on their way (a home of
    // mode 0700, say) may be closed to the user.
    QByteArray folder = "/tmp/tavo-other-XXXXXX";
    if (!::mkdtemp(folder.data()) || ::chmod(folder.constData(), 0755) != 0)
        return false;
    m_root = QString::fromLocal8Bit(folder);
    for (const char *sub : {"home", "config", "data", "cache", "tmp", "runtime"}) {
        if (!mine(m_root + QLatin1Char('/') + QLatin1String(sub)))
            return false;
    }
    return openFolder(programDir());
}

bool OtherUser::make(const QString &program, const QString &coreLibrary)
{
    if (!make())
        return false;
    // The program file itself, not a link: the program's folder is where its
    // file really is. The main process finds the shared core in lib/.
    const QFileInfo built(program);
    const QString copy = programDir();
    if (!shareTree(built.absolutePath() + QStringLiteral("/lib"), copy + QStringLiteral("/lib"))
        || !shareTree(built.absolutePath() + QStringLiteral("/plugins"),
                      copy + QStringLiteral("/plugins"))
        || !share(built.absoluteFilePath(), this->program()))
        return false;
    return coreLibrary.isEmpty()
        || share(coreLibrary, copy + QStringLiteral("/lib/") + QFileInfo(coreLibrary).fileName());
}

bool OtherUser::mine(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    return (::mkdir(name.constData(), 0700) == 0 || errno == EEXIST)
        && ::chown(name.constData(), Uid, Uid) == 0;
}

QProcess *OtherUser::start(const QString &program, const QStringList &args, Errors errors,
                           const QProcessEnvironment &extra) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // the test user's bus
    env.insert("HOME", m_root + "/home");
    env.insert("XDG_CONFIG_HOME", m_root + "/config");
    env.insert("XDG_DATA_HOME", m_root + "/data");
    env.insert("XDG_CACHE_HOME", m_root + "/cache");
    env.insert("TMPDIR", m_root + "/tmp");
    env.insert("XDG_RUNTIME_DIR", m_root + "/runtime");
    env.insert(extra);
    auto *p = new QProcess;
    if (errors == Errors::Merged)
        p->setProcessChannelMode(QProcess::MergedChannels);
    else
        p->setStandardErrorFile(QProcess::nullDevice());
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(m_root);
    p->start(QStringLiteral("/usr/bin/setpriv"),
             QStringList {QStringLiteral("--reuid=%1").arg(Uid),
                          QStringLiteral("--regid=%1").arg(Uid), QStringLiteral("--clear-groups"),
                          program}
                 + args);
    return p;
}

QProcess *OtherUser::start(const QStringList &args) const
{
    return start(program(), args, Errors::Merged);
}

int OtherUser::run(const QStringList &args) const
{
    std::unique_ptr<QProcess> p(start(args));
    // As long as the test waits for its own program on a busy machine.
    return p->waitForFinished(60000) ? p->exitCode() : -1000;
}

void OtherUser::giveBack(const QString &path) const
{
    if (::chown(QFile::encodeName(path).constData(), Uid, Uid) != 0)
        qWarning() << "cannot give back" << path;
}
