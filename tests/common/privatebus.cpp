#include "privatebus.h"

#include <QFile>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const char config[]
    = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Reads one line from fd, blocking; empty on end of file.
QByteArray readLine(int fd)
{
    QByteArray line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line.append(c);
    return line;
}
} // namespace

PrivateBus::~PrivateBus()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool PrivateBus::start()
{
    if (!launch())
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    return true;
}

bool PrivateBus::launch()
{
    if (!m_dir.isValid())
        return false;
    QFile file(m_dir.filePath(QStringLiteral("bus.conf")));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QString::fromLatin1(config).arg(m_dir.path()).toUtf8()) < 0)
        return false;
    file.close();
    const QByteArray configArg = "--config-file=" + QFile::encodeName(file.fileName());
    int out[2];
    if (::pipe(out) != 0)
        return false;
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const char *argv[] = {"dbus-daemon", configArg.constData(), "--nofork",
                              "--nopidfile", "--print-address=1",   nullptr};
        ::execv("/usr/bin/dbus-daemon", const_cast<char **>(argv));
        ::_exit(127);
    }
    ::close(out[1]);
    if (m_pid < 0) {
        ::close(out[0]);
        return false;
    }
    m_address = QString::fromUtf8(readLine(out[0])).trimmed();
    ::close(out[0]);
    return !m_address.isEmpty();
}
