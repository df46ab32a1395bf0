#include "tavoprocess.h"

#include "artefacts.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <X11/Xlib.h>
#include <signal.h>

namespace {

const QString kXdotool = QStringLiteral("/usr/bin/xdotool");

int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// The first of windows that is a window of its own on the desktop: a child
// of the root window that a window manager would manage. The tray icon's
// window carries the program's name as well, but it lives inside the tray
// host once docked and bypasses the window manager before.
QString desktopWindow(const QList<QByteArray> &windows)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    // A window may go between the search and the question.
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    QString found;
    for (const QByteArray &id : windows) {
        const Window window = id.trimmed().toULong();
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XWindowAttributes attributes {};
        if (!window || !XQueryTree(display, window, &root, &parent, &children, &count))
            continue;
        if (children)
            XFree(children);
        if (parent == root && XGetWindowAttributes(display, window, &attributes)
            && !attributes.override_redirect) {
            found = QString::fromLatin1(id.trimmed());
            break;
        }
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}

} // namespace

TavoProcess::~TavoProcess()
{
    stop();
}

bool TavoProcess::start(const QString &program, const QString &apiUrl, const QString &socketUrl,
                        const QString &caFile)
{
    m_program = program;
    m_profile = std::make_unique<QTemporaryDir>();
    if (!m_profile->isValid()) {
        m_error = QStringLiteral("no temporary folder for the profile");
        return false;
    }
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR",
                             "XDG_RUNTIME_DIR"}) {
        const QString path = m_profile->filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        m_env.insert(QString::fromLatin1(name), path);
    }
    QFile::setPermissions(m_profile->filePath(QStringLiteral("XDG_RUNTIME_DIR")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QDir().mkpath(dataFolder());
    QFile config(dataFolder() + QStringLiteral("/config.ini"));
    if (!config.open(QIODevice::WriteOnly)) {
        m_error = config.fileName() + QStringLiteral(": ") + config.errorString();
        return false;
    }
    config.write(QStringLiteral("[General]\napi_url=%1/\nsocket_url=%2\nca_file=%3\n")
                     .arg(apiUrl, socketUrl, caFile)
                     .toUtf8());
    config.close();
    return launch();
}

void TavoProcess::setEnvironment(const QString &name, const QString &value)
{
    m_extraEnv.insert(name, value);
}

bool TavoProcess::restart()
{
    if (!m_profile || m_tavo.state() != QProcess::NotRunning) {
        m_error = QStringLiteral("restart() needs a profile and a stopped program");
        return false;
    }
    return launch();
}

bool TavoProcess::launch()
{
    m_bus = std::make_unique<PrivateBus>();
    if (!m_bus->launch()) {
        m_error = QStringLiteral("the private session bus did not start");
        return false;
    }
    m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    m_env.insert(m_extraEnv);
    m_tavo.setProcessEnvironment(m_env);
    m_tavo.setProcessChannelMode(QProcess::ForwardedChannels);
    m_tavo.start(m_program, {});
    if (!m_tavo.waitForStarted()) {
        m_error = m_program + QStringLiteral(": ") + m_tavo.errorString();
        return false;
    }
    return true;
}

void TavoProcess::stop()
{
    if (!m_bus)
        return;
    // Also when the started program is gone: a process it started in its
    // place may hold the instance.
    // The main process is the launcher's child: if the launcher has to be
    // killed, it would live on and hold the profile for the next start.
    const qint64 main = m_tavo.state() != QProcess::NotRunning ? mainPid(0) : 0;
    QProcess quit; // to this profile's instance only
    quit.setProcessEnvironment(m_env);
    quit.start(m_program, {QStringLiteral("--quit")});
    quit.waitForFinished(15000);
    if (m_tavo.state() != QProcess::NotRunning && !m_tavo.waitForFinished(15000)) {
        m_tavo.kill();
        m_tavo.waitForFinished(5000);
    }
    const auto alive = [main] {
        // A zombie waiting for its new parent to reap it counts as gone.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(main));
        if (main <= 0 || !stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const int end = line.lastIndexOf(')');
        return end > 0 && end + 2 < line.size() && line.at(end + 2) != 'Z'
            && line.at(end + 2) != 'X';
    };
    if (alive() && !QTest::qWaitFor([&] { return !alive(); }, 5000)) {
        qWarning() << "TavoProcess: the main process" << main << "outlived --quit; killing it";
        ::kill(pid_t(main), SIGKILL);
        (void)QTest::qWaitFor([&] { return !alive(); }, 5000);
    }
    m_bus.reset();
}

QString TavoProcess::dataFolder() const
{
    return m_env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/Vantoral/Tavo");
}

QByteArray TavoProcess::log() const
{
    QFile file(dataFolder() + QStringLiteral("/logs.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TavoProcess::waitForLog(const QByteArray &text, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return log().contains(text); }, timeoutMs);
}

void TavoProcess::keepLog(const QString &test) const
{
    const QString target = artefactPath(test, QStringLiteral("logs.txt"));
    QFile::remove(target);
    QFile::copy(dataFolder() + QStringLiteral("/logs.txt"), target);
}

qint64 TavoProcess::launcherPid() const
{
    return m_tavo.processId();
}

bool TavoProcess::waitForExit(int timeoutMs)
{
    if (m_tavo.state() != QProcess::NotRunning && !m_tavo.waitForFinished(timeoutMs))
        return false;
    return m_tavo.exitStatus() == QProcess::NormalExit && m_tavo.exitCode() == 0;
}

qint64 TavoProcess::mainPid(int timeoutMs) const
{
    qint64 child = 0;
    (void)QTest::qWaitFor(
        [&] {
            QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(launcherPid()));
            if (children.open(QIODevice::ReadOnly))
                child = children.readAll().trimmed().split(' ').first().toLongLong();
            return child > 0;
        },
        timeoutMs);
    return child;
}

QString TavoProcess::mainWindow(int timeoutMs) const
{
    const qint64 pid = mainPid();
    if (pid <= 0)
        return {};
    QString window;
    (void)QTest::qWaitFor(
        [&] {
            bool ok = false;
            const QByteArray ids = xdotool(
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Tavo ")},
                &ok);
            if (ok && !ids.trimmed().isEmpty())
                window = desktopWindow(ids.trimmed().split('\n'));
            return !window.isEmpty();
        },
        timeoutMs);
    return window;
}

bool TavoProcess::focus(const QString &window, int timeoutMs) const
{
    return QTest::qWaitFor(
        [&] {
            xdotool({QStringLiteral("windowfocus"), window});
            return xdotool({QStringLiteral("getwindowfocus")}).trimmed() == window.toLatin1();
        },
        timeoutMs);
}

QRect TavoProcess::geometry(const QString &window)
{
    bool ok = false;
    const QByteArray shell
        = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, &ok);
    if (!ok)
        return {};
    QRect rect;
    for (const QByteArray &line : shell.split('\n')) {
        const int value = line.mid(line.indexOf('=') + 1).toInt();
        if (line.startsWith("X="))
            rect.moveLeft(value);
        else if (line.startsWith("Y="))
            rect.moveTop(value);
        else if (line.startsWith("WIDTH="))
            rect.setWidth(value);
        else if (line.startsWith("HEIGHT="))
            rect.setHeight(value);
    }
    return rect;
}

bool TavoProcess::signIn(const QString &email, const QString &password, const QString &test)
{
    const QString window = mainWindow();
    if (window.isEmpty() || !focus(window)) {
        m_error = QStringLiteral("the sign-in window did not show or take the focus");
        return false;
    }
    QTest::qWait(1000); // the page settles
    bool typed = false;
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), email},
            &typed);
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), password});
    QTest::qWait(300);
    // Keys typed through XTEST go to whichever window has the focus.
    const QByteArray focused = xdotool({QStringLiteral("getwindowfocus")}).trimmed();
    if (focused != window.toLatin1()) {
        m_error = QStringLiteral("the sign-in window %1 lost the focus to window %2 while it was "
                                 "typed into")
                      .arg(window, QString::fromLatin1(focused));
        return false;
    }
    if (!test.isEmpty() && qGuiApp)
        QGuiApplication::primaryScreen()
            ->grabWindow(window.toULongLong())
            .save(artefactPath(test,
                               QStringLiteral("login-page-%1.png")
                                   .arg(QLatin1String(QTest::currentTestFunction()))));
    bool entered = false;
    xdotool({QStringLiteral("key"), QStringLiteral("Return")}, &entered);
    if (!typed || !entered)
        m_error = QStringLiteral("xdotool could not type");
    return typed && entered;
}

QByteArray TavoProcess::xdotool(const QStringList &arguments, bool *ok)
{
    QProcess p;
    p.start(kXdotool, arguments);
    const bool done
        = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return p.readAllStandardOutput();
}

QString TavoProcess::visibleWindow(const QString &title, int timeoutMs) const
{
    QString window;
    const QString pattern = QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
    const bool found = QTest::qWaitFor(
        [&] {
            const QByteArray ids
                = xdotool({QStringLiteral("search"), QStringLiteral("--all"),
                           QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                           QString::number(mainPid()), QStringLiteral("--name"), pattern});
            window = QString::fromLatin1(ids.trimmed().split('\n').first());
            return !window.isEmpty();
        },
        timeoutMs);
    return found ? window : QString();
}

bool TavoProcess::closeWindow(const QString &window)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.toULong();
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(display);
    return sent != 0;
}

bool TavoProcess::clickAt(const QPoint &point)
{
    bool ok = false;
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
             QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")},
            &ok);
    return ok;
}
