// The system calls of the built tavo's GUI thread along the main road, for
// finding what may make it wait: strace attached to that one thread from the
// sign-in page on, through sign-in, a started timer, a minute of tracking,
// the stop and the quit.
//
//   bench_guiwaits trace-file [program]
//       (DISPLAY must be set; program: another build of tavo, by default
//       this tree's)
//
// tavo runs in a profile of its own against the fake service (the tests'
// one when TAVO_TEST_SERVICE_URL names it, else one started here) on a
// session bus of this run with an unlocked secret store, as scripts/run
// gives it, driven through xdotool as a person would. strace writes
// trace-file (-tt -T: the time of day and the time spent in each call),
// with the file, descriptor, sync, message and poll calls and futex waits.

#include "fakeservice.h"
#include "mainroad.h"
#include "tavoprocess.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

const QString kTest = QStringLiteral("bench_guiwaits");

int fail(const QString &what)
{
    std::fprintf(stderr, "bench_guiwaits: %s\n", qPrintable(what));
    return 1;
}

// A session bus with an unlocked secret store whose keyrings live in dir.
class SecretBus
{
public:
    ~SecretBus()
    {
        for (QProcess *p : {&m_store, &m_bus}) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
        }
    }

    bool start(const QString &dir)
    {
        m_bus.start(QStringLiteral("/usr/bin/dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address")});
        if (!m_bus.waitForReadyRead(10000))
            return false;
        m_address = QString::fromUtf8(m_bus.readLine().trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        env.insert(QStringLiteral("HOME"), dir);
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir + QStringLiteral("/data"));
        QDir().mkpath(dir + QStringLiteral("/data"));
        m_store.setProcessEnvironment(env);
        m_store.start(QStringLiteral("/usr/bin/gnome-keyring-daemon"),
                      {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                       QStringLiteral("--components=secrets")});
        if (!m_store.waitForStarted())
            return false;
        m_store.write("\n");
        m_store.closeWriteChannel();
        return QTest::qWaitFor(
            [&] {
                QProcess ask;
                ask.setProcessEnvironment(env);
                ask.start(QStringLiteral("/usr/bin/dbus-send"),
                          {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                           QStringLiteral("--dest=org.freedesktop.DBus"),
                           QStringLiteral("/org/freedesktop/DBus"),
                           QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                           QStringLiteral("string:org.freedesktop.secrets")});
                ask.waitForFinished(5000);
                return ask.readAllStandardOutput().contains("boolean true");
            },
            10000);
    }
    QString address() const { return m_address; }

private:
    QProcess m_bus;
    QProcess m_store;
    QString m_address;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return fail(QStringLiteral("usage: bench_guiwaits trace-file [program]"));
    const QString traceFile = QString::fromLocal8Bit(argv[1]);
    const QString program
        = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(TAVO_PROGRAM);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return fail(QStringLiteral("DISPLAY is not set"));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);

    FakeServiceProcess ownService;
    FakeService service;
    if (!ownService.start() || !service.open())
        return fail(QStringLiteral("no fake service: ") + service.errorString());
    if (!MainRoad::seed(service, 3600, 50))
        return fail(QStringLiteral("cannot seed the session"));

    QTemporaryDir keyrings;
    SecretBus bus;
    if (!keyrings.isValid() || !bus.start(keyrings.path()))
        return fail(QStringLiteral("no secret store"));

    TavoProcess tavo;
    tavo.setEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    if (!tavo.start(program, service.baseUrl(), service.socketUrl(), service.caFile()))
        return fail(tavo.errorString());
    if (!tavo.waitForLog("MainWindow: sign-in page shown"))
        return fail(QStringLiteral("no sign-in page"));

    // The GUI thread's id is the main process's.
    QProcess strace;
    strace.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    strace.start(QStringLiteral("/usr/bin/strace"),
                 {QStringLiteral("-tt"), QStringLiteral("-T"), QStringLiteral("-e"),
                  QStringLiteral("trace=%file,%desc,fsync,fdatasync,sendmsg,recvmsg,poll,futex"),
                  QStringLiteral("-o"), traceFile, QStringLiteral("-p"),
                  QString::number(tavo.mainPid())});
    if (!strace.waitForStarted() || !QTest::qWaitFor([&] { return QFile::exists(traceFile); }))
        return fail(QStringLiteral("strace did not start"));
    QTest::qWait(1000);

    RoadWindow road;
    QVector<QRect> cards;
    if (!road.signIn(tavo, kTest))
        return fail(QStringLiteral("not signed in: ") + road.errorString());
    if (!road.waitForCards(-1, "1-main-form.png", &cards)
        || !road.pickTask(cards.first(), "2-task-picked.png")
        || !road.startWithConsent("3-consent.png", "4-running.png")
        || MainRoad::waitForTimerLog(service, "start", 1, 30000).isEmpty())
        return fail(QStringLiteral("the timer did not start: ") + road.errorString());
    std::printf("started\n");
    TavoProcess::xdotool({"mousemove", "0", "1079"});
    if (MainRoad::waitForTimerLog(service, "activity", 1, 180000).isEmpty())
        return fail(QStringLiteral("no activity minute reached the service"));
    QTest::qWait(2000);
    if (!road.stop("5-stopped.png")
        || MainRoad::waitForTimerLog(service, "stop", 1, 30000).isEmpty())
        return fail(QStringLiteral("the timer did not stop: ") + road.errorString());
    std::printf("stopped\n");
    tavo.stop();
    strace.waitForFinished(30000);
    tavo.keepLog(kTest);
    std::printf("trace in %s\n", qPrintable(traceFile));
    return 0;
}
