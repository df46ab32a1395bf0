#include "api/accesstokenstore.h"
#include "api/secretstore.h"
#include "app/mainprocess.h"
#include "core/globals.h"
#include "core/runtimesettingsdatabase.h"
#include "core/settings.h"
#include "core/usersemaphore.h"
#include "recording/recordingmarks.h"
#include "recording/screenshotencoder.h"

#include "../common/artefacts.h"
#include "../common/testneeds.h"
#include "otheruser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bound of a wait for the program: a start under the sanitizers on a
// busy machine takes ten times as long as alone. Each wait ends as soon as
// what it waits for is there.
constexpr int kWaitMs = 60000;

} // namespace

// Start-up as a whole: each case runs the built program (launcher and main
// process) on the offscreen platform in the test's private HOME.
class TestMainProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void hiddenStart_data();
    void hiddenStart();
    void scale_data();
    void scale();
    void messages();
    void removeUserDataRefusesForeignFolders_data();
    void removeUserDataRefusesForeignFolders();
    void uninstallRemovesTheStoredToken();
    void secondInstanceMessages_data();
    void secondInstanceMessages();
    void firstStartWithUninstall();
    void restartHandsOver();
    void childEnvironmentAndArguments();
    void launcherExitCodes_data();
    void launcherExitCodes();
    void restartSemaphoreHeldMakesStartWait();
    void twoUsersStartQuitAndRestart();
    void userFilesArePrivate();
    void firstStartNotesNoToken();
    void damagedRuntimeDbReachesTheLog();
    void recordingsOfAKilledRunAreTidied();
    void windowShownOrHidden_data();
    void windowShownOrHidden();
    void forceHiddenStartHonouredOnce();
    void updateFound_data();
    void updateFound();
    void failedUpdateIsNotStartedAgain();
    void hungCheckStillStarts_data();
    void hungCheckStillStarts();

private:
    QProcess *startTavo(const QStringList &args = {},
                        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                        const QString &program = QStringLiteral(TAVO_PROGRAM));
    // Runs the program with args to its end: empty when it ended with exit
    // code 0, else what went wrong (see exitFault).
    QString runTavo(const QStringList &args);
    // Empty when p ended normally with the exit code expected. Else what
    // went wrong, pointing to a file in the artefact folder that holds the
    // program's whole output (seen: what the test read of it before), which
    // is also printed: a failure line holds about a thousand characters,
    // and a sanitizer report begins with its cause.
    static QString exitFault(QProcess *p, int expected, const QByteArray &seen = {});
    // The log of the data folder `dataDir`, the test's own when empty.
    QByteArray log(const QString &dataDir = QString()) const;
    // The next "Main window shown"/"Main window hidden" line after the first
    // `from` bytes of the log: "shown", "hidden" or empty on a time-out.
    QString windowState(int from = 0, const QString &dataDir = QString()) const;
    // A program folder of its own: a copy of tavo with lib/ and plugins/ of
    // the build beside it and a maintenance tool that offers an update.
    QString updateProgramFolder();
    // waitForFinished() is false for a process that has ended already.
    static bool ended(QProcess *p)
    {
        return p->state() == QProcess::NotRunning || p->waitForFinished(kWaitMs);
    }
    bool waitForLog(const QString &text, int timeoutMs = kWaitMs) const;
    QString m_dataDir;
    QList<QProcess *> m_running;
    std::unique_ptr<QTemporaryDir> m_updateFolder;
};

namespace {

// The process whose parent is `parent` (the launcher's main process).
qint64 childOf(qint64 parent)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &name : entries) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(name));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            return pid;
    }
    return 0;
}

// A NUL-separated /proc file of a process (cmdline, environ).
QStringList procList(qint64 pid, const char *file)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    QStringList list;
    for (const QByteArray &item : bytes.split('\0'))
        list << QString::fromLocal8Bit(item);
    return list;
}

bool writeScript(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return false;
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                            | QFileDevice::ExeOwner);
}

} // namespace

void TestMainProcess::initTestCase()
{
    QCoreApplication::setOrganizationName("Vantoral");
    QCoreApplication::setApplicationName("Tavo");
    m_dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void TestMainProcess::cleanup()
{
    // Ask a running instance to quit: killing a launcher would leave its
    // main process behind.
    bool running = false;
    for (QProcess *p : qAsConst(m_running))
        running = running || p->state() != QProcess::NotRunning;
    if (running) {
        QProcess quit;
        quit.start(QStringLiteral(TAVO_PROGRAM), {"--quit"});
        quit.waitForFinished(kWaitMs);
    }
    for (QProcess *p : qAsConst(m_running)) {
        if (!ended(p)) {
            // Its main process first: one left behind would still hold the
            // instance group when the next case starts the program.
            if (const qint64 child = childOf(p->processId()))
                ::kill(pid_t(child), SIGKILL);
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_running.clear();
    QDir(m_dataDir).removeRecursively();
    QFile::remove(QSettings().fileName());
    if (m_updateFolder)
        for (const char *file : {"hopvane", "hang--version", "hang--checkupdates"})
            QFile::remove(m_updateFolder->filePath(file));
}

QProcess *TestMainProcess::startTavo(const QStringList &args, const QProcessEnvironment &env,
                                     const QString &program)
{
    auto *p = new QProcess;
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setProcessEnvironment(env);
    p->start(program, args);
    m_running << p;
    return p;
}

QString TestMainProcess::runTavo(const QStringList &args)
{
    QProcess *p = startTavo(args);
    if (!p->waitForFinished(kWaitMs))
        return QStringLiteral("tavo %1 did not end in %2 ms").arg(args.join(' ')).arg(kWaitMs);
    return exitFault(p, 0);
}

QString TestMainProcess::exitFault(QProcess *p, int expected, const QByteArray &seen)
{
    if (p->state() != QProcess::NotRunning)
        return QStringLiteral("the program still runs");
    if (p->exitStatus() == QProcess::NormalExit && p->exitCode() == expected)
        return QString();
    const QByteArray output = seen + p->readAll();
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag())
        name += QLatin1Char('-') + QString::fromLatin1(tag);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("-"));
    const QString file = name + QStringLiteral("-output.txt");
    QFile kept(artefactPath(QStringLiteral("tst_mainprocess"), file));
    const bool written = kept.open(QIODevice::WriteOnly) && kept.write(output) == output.size();
    qInfo().noquote() << "The program's whole output (" << output.size() << "bytes):\n"
                      << QString::fromLocal8Bit(output);
    const QString how = p->exitStatus() == QProcess::NormalExit
        ? QStringLiteral("exit code %1").arg(p->exitCode())
        : QStringLiteral("a crash");
    return QStringLiteral("%1 (expected exit code %2); the whole output, printed above, %3")
        .arg(how)
        .arg(expected)
        .arg(written ? QStringLiteral("is in artefacts/tst_mainprocess/") + file
                     : QStringLiteral("could not be kept in ") + kept.fileName());
}

QByteArray TestMainProcess::log(const QString &dataDir) const
{
    QFile f((dataDir.isEmpty() ? m_dataDir : dataDir) + "/logs.txt");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool TestMainProcess::waitForLog(const QString &text, int timeoutMs) const
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (log().contains(text.toUtf8()))
            return true;
        QTest::qWait(50);
    }
    return false;
}

QString TestMainProcess::windowState(int from, const QString &dataDir) const
{
    static const QRegularExpression re(QStringLiteral("Main window (shown|hidden)"));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kWaitMs) {
        const QRegularExpressionMatch m = re.match(QString::fromUtf8(log(dataDir).mid(from)));
        if (m.hasMatch())
            return m.captured(1);
        QTest::qWait(50);
    }
    return QString();
}

QString TestMainProcess::updateProgramFolder()
{
    if (m_updateFolder)
        return m_updateFolder->path();
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid())
        return QString();
    const QFileInfo built(QStringLiteral(TAVO_PROGRAM));
    const QString copy = folder->filePath("tavo");
    // The program file itself, not a link: the program's folder is where its
    // file really is.
    if (::link(QFile::encodeName(built.absoluteFilePath()).constData(),
               QFile::encodeName(copy).constData())
            != 0
        && !QFile::copy(built.absoluteFilePath(), copy))
        return QString();
    for (const char *sub : {"lib", "plugins"})
        QFile::link(built.absolutePath() + '/' + sub, folder->filePath(sub));
    // Asked for its version first, then for the updates on offer.
    if (!writeScript(folder->filePath("maintenancetool"),
                     "#!/bin/sh\n"
                     "[ -f \"$(dirname \"$0\")/hang$1\" ] && exec sleep 60\n"
                     "if [ \"$1\" = --version ]; then echo 'IFW Version: 4.5.2, Qt 5.15'; exit 0; "
                     "fi\n"
                     "echo '<updates><update name=\"Tavo\" version=\"99.0.0\" size=\"1\"/>"
                     "</updates>'\n"))
        return QString();
    m_updateFolder = std::move(folder);
    return m_updateFolder->path();
}

void TestMainProcess::hiddenStart_data()
{
    QTest::addColumn<bool>("startHidden");
    QTest::addColumn<bool>("autostart");
    QTest::addColumn<bool>("launchOnStartup");
    QTest::addColumn<bool>("launchToTray");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<bool>("byRule");
    QTest::addColumn<bool>("setFlag");
    QTest::newRow("plain start") << false << false << true << true << false << false << false;
    QTest::newRow("start-hidden") << true << false << false << false << false << true << false;
    QTest::newRow("autostart to tray") << false << true << true << true << false << true << true;
    QTest::newRow("autostart, no tray")
        << false << true << true << false << false << false << false;
    QTest::newRow("autostart off") << false << true << false << true << false << false << false;
    QTest::newRow("tray without autostart")
        << false << false << true << true << false << false << false;
    QTest::newRow("forced once") << false << false << true << true << true << false << true;
    QTest::newRow("forced with switch") << true << false << false << false << true << true << false;
}

void TestMainProcess::hiddenStart()
{
    QFETCH(bool, startHidden);
    QFETCH(bool, autostart);
    QFETCH(bool, launchOnStartup);
    QFETCH(bool, launchToTray);
    QFETCH(bool, forced);
    QFETCH(bool, byRule);
    QFETCH(bool, setFlag);
    const HiddenStart h
        = decideHiddenStart(startHidden, autostart, launchOnStartup, launchToTray, forced);
    QCOMPARE(h.byRule, byRule);
    QCOMPARE(h.forced, forced);
    QCOMPARE(h.setFlag, setFlag);
}

void TestMainProcess::scale_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QByteArray>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::newRow("100") << 100 << QByteArray("96") << 14;
    QTest::newRow("125") << 125 << QByteArray("120") << 17;
    QTest::newRow("150") << 150 << QByteArray("144") << 21;
    QTest::newRow("175") << 175 << QByteArray("168") << 0;
    QTest::newRow("200") << 200 << QByteArray("192") << 28;
    QTest::newRow("250") << 250 << QByteArray("240") << 35;
    QTest::newRow("300") << 300 << QByteArray("288") << 41;
}

void TestMainProcess::scale()
{
    QFETCH(int, scale);
    QFETCH(QByteArray, dpi);
    QFETCH(int, pixels);
    QCOMPARE(fontDpiForScale(scale), dpi);
    QCOMPARE(fontPixelSizeForScale(scale), pixels);
}

void TestMainProcess::messages()
{
    QCOMPARE(instanceMessage(false, false), QByteArray("raise"));
    QCOMPARE(instanceMessage(true, false), QByteArray("quit"));
    QCOMPARE(instanceMessage(false, true), QByteArray("uninstall"));
    QCOMPARE(instanceMessage(true, true), QByteArray("uninstall"));
}

void TestMainProcess::removeUserDataRefusesForeignFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("empty") << QString();
    QTest::newRow("root") << "/";
    QTest::newRow("home") << QDir::homePath();
    QTest::newRow("parent") << QFileInfo(m_dataDir).absolutePath();
    QTest::newRow("dot-dot") << m_dataDir + "/..";
}

void TestMainProcess::removeUserDataRefusesForeignFolders()
{
    QFETCH(QString, folder);
    QVERIFY(QDir().mkpath(m_dataDir));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^removeUserData: refusing"));
    QVERIFY(!removeUserData(folder));
    QVERIFY(QDir(m_dataDir).exists());
    QVERIFY(QDir::home().exists());
}

// The uninstall takes the access token out of the secret store too: a
// secret of a program the user removed does not stay behind.
void TestMainProcess::uninstallRemovesTheStoredToken()
{
    // Entries of a service name of its own in the test's shared store.
    const QString name = QCoreApplication::applicationName();
    const auto restore = qScopeGuard([name] { QCoreApplication::setApplicationName(name); });
    QCoreApplication::setApplicationName(
        QStringLiteral("Tavo-uninstall-%1").arg(QCoreApplication::applicationPid()));
    const bool store = SecretStore::write("probe", "x") == SecretStore::Status::Ok;
    TAVO_NEED(store, "the secret store on the test's session bus");
    QCOMPARE(SecretStore::remove("probe"), SecretStore::Status::Ok);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(QDir().mkpath(folder));
    saveAccessToken("token-of-the-removed-program");
    QCOMPARE(SecretStore::read("access_token").status, SecretStore::Status::Ok);

    QVERIFY(removeUserData(folder));
    QCOMPARE(SecretStore::read("access_token").status, SecretStore::Status::NotFound);
    QVERIFY(QSettings().allKeys().isEmpty());
    QCOMPARE(loadAccessToken(), QString());
    QVERIFY(!QDir(folder).exists());
    QSettings().clear();
}

void TestMainProcess::secondInstanceMessages_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("firstEnds");
    QTest::addColumn<bool>("dataRemoved");
    QTest::newRow("raise") << QStringList() << "raise" << false << false;
    QTest::newRow("quit") << QStringList {"--quit"} << "quit" << true << false;
    QTest::newRow("uninstall") << QStringList {"--uninstall"} << "uninstall" << true << true;
    QTest::newRow("quit and uninstall")
        << QStringList {"--quit", "--uninstall"} << "uninstall" << true << true;
}

void TestMainProcess::secondInstanceMessages()
{
    QFETCH(QStringList, args);
    QFETCH(QString, received);
    QFETCH(bool, firstEnds);
    QFETCH(bool, dataRemoved);
    QProcess *first = startTavo();
    QVERIFY(waitForLog("MainWindow: initAppFromApi"));
    QCOMPARE(runTavo(args), QString());
    if (!dataRemoved) // the uninstall takes the log file with it
        QVERIFY(waitForLog("Received '" + received + "' message from another instance"));
    if (firstEnds) {
        QVERIFY(ended(first));
        // A crash while quitting leaves its report in the output.
        const QString fault = exitFault(first, 0);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    } else {
        QTest::qWait(300);
        QCOMPARE(first->state(), QProcess::Running);
    }
    QCOMPARE(!QDir(m_dataDir).exists(), dataRemoved);
}

void TestMainProcess::firstStartWithUninstall()
{
    QVERIFY(QDir().mkpath(m_dataDir));
    QFile marker(m_dataDir + "/cache.db");
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    QCOMPARE(runTavo({"--uninstall"}), QString());
    QVERIFY(!QDir(m_dataDir).exists());
}

void TestMainProcess::restartHandsOver()
{
    QProcess *old = startTavo();
    QVERIFY(waitForLog("MainWindow: initAppFromApi"));
    const int from = log().size();
    {
        RuntimeSettingsDatabase db;
        QVERIFY(db.open(Globals::runtimeDbPath()));
        db.setValue("isRestart", true);
        db.close();
    }
    QProcess *fresh = startTavo();
    // Logged before the log file is set up: it reaches the launcher's output.
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += fresh->readAll()).contains("restart detected..."), kWaitMs);
    // The old process goes; the new one takes over the instance group.
    QCOMPARE(runTavo({"--quit"}), QString());
    QVERIFY(ended(old));
    // Only the primary runs the application: its window line says the new
    // process has taken over, so the next "--quit" reaches it.
    QCOMPARE(windowState(from), QString("shown"));
    QCOMPARE(fresh->state(), QProcess::Running);
    QCOMPARE(runTavo({"--quit"}), QString());
    QVERIFY(ended(fresh));
    const QString fault = exitFault(fresh, 0, output);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestMainProcess::childEnvironmentAndArguments()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_SESSION_TYPE");
    env.insert("LD_LIBRARY_PATH", "/elsewhere/lib");
    env.insert("QT_QPA_PLATFORM_PLUGIN_PATH", "/elsewhere/plugins");
    env.insert("TAVO_PASSED_ON", "kept");
    const QStringList args {"--verbose-mouse-tracking", "--not-a-switch", "two words"};
    QProcess *launcher = startTavo(args, env);
    QCOMPARE(windowState(), QString("shown"));

    qint64 child = 0;
    QTRY_VERIFY_WITH_TIMEOUT((child = childOf(launcher->processId())) != 0, kWaitMs);
    const QFileInfo program(QStringLiteral(TAVO_PROGRAM));
    const QString appDir = program.canonicalPath();
    QCOMPARE(procList(child, "cmdline"),
             QStringList {program.canonicalFilePath()} + args + QStringList {"--main-process"});
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(child)).canonicalFilePath(), appDir);

    // The environment the main process started with.
    const QStringList environ = procList(child, "environ");
    QVERIFY(environ.contains("LD_LIBRARY_PATH=" + appDir + "/lib"));
    QVERIFY(environ.contains("QT_QPA_PLATFORM_PLUGIN_PATH=" + appDir + "/plugins"));
    QVERIFY(environ.contains("TAVO_PASSED_ON=kept"));
    QVERIFY(!environ.contains("LD_LIBRARY_PATH=/elsewhere/lib"));
    QVERIFY(!environ.contains("QT_QPA_PLATFORM_PLUGIN_PATH=/elsewhere/plugins"));
}

void TestMainProcess::launcherExitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("how"); // how the main process ends
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("finishedLine");
    QTest::newRow("normal quit") << QStringList() << "quit" << 0 << false;
    QTest::newRow("main process killed") << QStringList() << "kill" << 1 << true;
    // -1 as an exit status reads 255.
    QTest::newRow("restart semaphore unusable") << QStringList() << "no semaphore" << 255 << true;
    QTest::newRow("main process alone, restart semaphore unusable")
        << QStringList {"--main-process"} << "no semaphore" << 255 << false;
}

void TestMainProcess::launcherExitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(QString, how);
    QFETCH(int, exitCode);
    QFETCH(bool, finishedLine);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The semaphore's key file lives in the private runtime folder: a folder
    // in its place leaves no way to take the semaphore.
    QTemporaryDir runtime;
    if (how == "no semaphore") {
        QVERIFY(runtime.isValid());
        QVERIFY(QDir().mkpath(
            runtime.filePath(QStringLiteral("TavoRestartSemaphore-%1.lock").arg(getuid()))));
        env.insert("XDG_RUNTIME_DIR", runtime.path());
    }
    QProcess *p = startTavo(args, env);
    if (how == "quit") {
        QCOMPARE(windowState(), QString("shown"));
        QCOMPARE(runTavo({"--quit"}), QString());
    } else if (how == "kill") {
        QCOMPARE(windowState(), QString("shown"));
        const qint64 child = childOf(p->processId());
        QVERIFY(child > 0);
        QCOMPARE(::kill(pid_t(child), SIGKILL), 0);
    }
    QVERIFY(ended(p));
    const QByteArray output = p->readAll();
    const QString fault = exitFault(p, exitCode, output);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(output.contains("Tavo process finished"), finishedLine);
    if (how == "no semaphore") {
        QVERIFY2(output.contains("can't acquire restart semaphore, will exit with -1"),
                 output.constData());
        QVERIFY(!log().contains("Started")); // it ended before the application ran
    }
}

void TestMainProcess::restartSemaphoreHeldMakesStartWait()
{
    UserSemaphore semaphore("TavoRestartSemaphore");
    QVERIFY2(semaphore.acquire(), qPrintable(semaphore.errorString()));
    bool held = true;
    // A failed check must not leave the quit of cleanup() waiting.
    const auto release = qScopeGuard([&] {
        if (held)
            semaphore.release();
    });
    startTavo();
    // While the semaphore is held the main process neither reads the
    // restart marker nor starts the application.
    QTest::qWait(1500);
    QVERIFY(!log().contains("Started"));
    held = false;
    QVERIFY(semaphore.release());
    QCOMPARE(windowState(), QString("shown"));
}

void TestMainProcess::twoUsersStartQuitAndRestart()
{
    if (!OtherUser::available()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("a second user id is needed: run as root with setpriv");
        QSKIP("no second user id here");
    }
    OtherUser other;
    QVERIFY(other.make(QStringLiteral(TAVO_PROGRAM), QStringLiteral(TAVO_CORE_LIBRARY)));
    QList<QProcess *> theirs;
    const auto stopTheirs = qScopeGuard([&] {
        other.run({"--quit"});
        for (QProcess *p : qAsConst(theirs)) {
            if (!p->waitForFinished(10000))
                p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    });

    // Both users run the program side by side.
    QProcess *mine = startTavo();
    QCOMPARE(windowState(), QString("shown"));
    theirs << other.start({});
    QCOMPARE(windowState(0, other.dataDir()), QString("shown"));

    // A main process killed while it holds its semaphores blocks no new
    // start.
    qint64 child = childOf(theirs.last()->processId());
    QVERIFY(child > 0);
    QCOMPARE(::kill(pid_t(child), SIGKILL), 0);
    QVERIFY(ended(theirs.last()));
    int from = log(other.dataDir()).size();
    theirs << other.start({});
    QCOMPARE(windowState(from, other.dataDir()), QString("shown"));

    // The other user's restart hands over as the test user's does.
    const QString runtimeDb = other.dataDir() + "/runtime.db";
    {
        RuntimeSettingsDatabase db;
        QVERIFY(db.open(runtimeDb));
        db.setValue("isRestart", true);
        db.close();
    }
    for (const char *suffix : {"", "-wal", "-shm"})
        if (QFile::exists(runtimeDb + suffix))
            other.giveBack(runtimeDb + suffix);
    from = log(other.dataDir()).size();
    theirs << other.start({});
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += theirs.last()->readAll()).contains("restart detected..."),
                             kWaitMs);
    QCOMPARE(other.run({"--quit"}), 0);
    QVERIFY(ended(theirs.at(1)));
    QCOMPARE(windowState(from, other.dataDir()), QString("shown"));
    QCOMPARE(other.run({"--quit"}), 0);
    QVERIFY(ended(theirs.last()));
    const QString fault = exitFault(theirs.last(), 0, output);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    // All along the test user's program ran on; killed, it too starts again.
    QCOMPARE(mine->state(), QProcess::Running);
    child = childOf(mine->processId());
    QVERIFY(child > 0);
    QCOMPARE(::kill(pid_t(child), SIGKILL), 0);
    QVERIFY(ended(mine));
    from = log().size();
    startTavo();
    QCOMPARE(windowState(from), QString("shown"));
    QCOMPARE(runTavo({"--quit"}), QString());
}

void TestMainProcess::userFilesArePrivate()
{
    const mode_t umaskWas = ::umask(022); // what a desktop session has
    QProcess *p = startTavo();
    ::umask(umaskWas);
    QCOMPARE(windowState(), QString("shown"));
    QCOMPARE(runTavo({"--quit"}), QString());
    QVERIFY(ended(p));
    const auto mode = [](const QString &path) {
        struct stat st
        {
        };
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    const QString settings = QSettings().fileName();
    QCOMPARE(mode(m_dataDir), 0700);
    QCOMPARE(mode(m_dataDir + "/logs.txt"), 0600);
    QCOMPARE(mode(m_dataDir + "/runtime.db"), 0600);
    QCOMPARE(mode(settings), 0600);
    QCOMPARE(mode(QFileInfo(settings).absolutePath()), 0700);
    QVERIFY(QSettings().contains("AppSettings/scaleFactor")); // written through the private file
}

// A start of a new profile leaves the mark that no token is kept anywhere,
// so that the next start does not ask the secret store, and the scale it
// computed; it writes them once its page is shown, and a later start keeps
// them.
void TestMainProcess::firstStartNotesNoToken()
{
    const QString mark = QStringLiteral("Authentication/no_secret_token");
    QVERIFY(!QFileInfo::exists(QSettings().fileName()));
    QProcess *p = startTavo();
    QCOMPARE(windowState(), QString("shown"));
    QTRY_VERIFY_WITH_TIMEOUT(QSettings().value(mark).toBool(), kWaitMs);
    QVERIFY(QSettings().contains("AppSettings/scaleFactor"));
    QCOMPARE(runTavo({"--quit"}), QString());
    QVERIFY(ended(p));

    const int from = log().size();
    p = startTavo();
    QCOMPARE(windowState(from), QString("shown"));
    QCOMPARE(runTavo({"--quit"}), QString());
    QVERIFY(ended(p));
    QVERIFY(QSettings().value(mark).toBool());
}

void TestMainProcess::damagedRuntimeDbReachesTheLog()
{
    // The runtime database opens before the log file exists; what it says
    // about a damaged file still reaches the log.
    QVERIFY(QDir().mkpath(m_dataDir));
    QFile db(m_dataDir + "/runtime.db");
    QVERIFY(db.open(QIODevice::WriteOnly));
    db.write(QByteArray(8192, 'x'));
    db.close();
    QProcess *p = startTavo();
    QCOMPARE(windowState(), QString("shown"));
    QVERIFY(log().contains("RuntimeSettingsDatabase: "));
    QVERIFY(log().contains("cannot be read"));
    QCOMPARE(QDir(m_dataDir).entryList({"runtime.db.damaged-*"}).size(), 1);
    QCOMPARE(runTavo({"--quit"}), QString());
    QVERIFY(ended(p));
}

// Recordings marked as being written when the program starts are of a run
// that ended while it recorded: the start keeps the one that plays and
// removes the one that does not.
void TestMainProcess::recordingsOfAKilledRunAreTidied()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString plays = folder.filePath("plays.mp4");
    const QString empty = folder.filePath("empty.mp4");
    Globals::instance().settings()->setUseAudioDevice(false);
    {
        ScreenshotEncoder encoder;
        const QSize size(64, 48);
        QVERIFY(encoder.start(size, plays, 10));
        for (int i = 0; i < 25; ++i) {
            QImage picture(size, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 10 % 360, 200, 200));
            encoder.encode(qint64(i) * 100, picture);
        }
        encoder.stop();
    }
    QFile header(empty);
    QVERIFY(header.open(QIODevice::WriteOnly));
    header.write(QByteArray("\0\0\0\x18"
                            "ftypisom\0\0\x02\0isomiso2",
                            24));
    header.close();
    const RecordingMarks marks;
    QVERIFY(!marks.mark(plays).isEmpty());
    QVERIFY(!marks.mark(empty).isEmpty());

    QProcess *p = startTavo();
    QCOMPARE(windowState(), QString("shown"));
    QTRY_VERIFY_WITH_TIMEOUT(QDir(RecordingMarks::defaultFolder()).isEmpty(), kWaitMs);
    QVERIFY(QFileInfo(plays).size() > 0);
    QVERIFY(!QFile::exists(empty));
    QVERIFY(waitForLog("finished the recording"));
    QVERIFY(log().contains("removed the recording"));
    QCOMPARE(runTavo({"--quit"}), QString());
    QVERIFY(ended(p));
}

void TestMainProcess::windowShownOrHidden_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("launchOnStartup");
    QTest::addColumn<bool>("launchToTray");
    QTest::addColumn<QString>("window");
    QTest::newRow("plain start") << QStringList() << true << true << "shown";
    QTest::newRow("start-hidden") << QStringList {"--start-hidden"} << false << false << "hidden";
    QTest::newRow("autostart to tray") << QStringList {"--autostart"} << true << true << "hidden";
    QTest::newRow("autostart, no tray") << QStringList {"--autostart"} << true << false << "shown";
    QTest::newRow("autostart switched off")
        << QStringList {"--autostart"} << false << true << "shown";
}

void TestMainProcess::windowShownOrHidden()
{
    QFETCH(QStringList, args);
    QFETCH(bool, launchOnStartup);
    QFETCH(bool, launchToTray);
    QFETCH(QString, window);
    {
        QSettings settings;
        settings.setValue("AppSettings/launchOnStartup", launchOnStartup);
        settings.setValue("AppSettings/launchToTray", launchToTray);
    }
    startTavo(args);
    QCOMPARE(windowState(), window);
}

void TestMainProcess::forceHiddenStartHonouredOnce()
{
    QSettings().setValue("forceHiddenStart", true);
    startTavo();
    QCOMPARE(windowState(), QString("hidden"));
    QVERIFY(!QSettings().contains("forceHiddenStart"));
    QCOMPARE(runTavo({"--quit"}), QString());
    QVERIFY(ended(m_running.first()));

    const int from = log().size();
    startTavo();
    QCOMPARE(windowState(from), QString("shown"));
}

void TestMainProcess::updateFound_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("failedBefore"); // "updateFailed" before the start
    QTest::addColumn<bool>("updateProgram"); // whether it is there to start
    QTest::addColumn<QString>("window"); // empty: no main window
    QTest::addColumn<bool>("forceHiddenAfter");
    QTest::addColumn<QString>("failedAfter");
    // The maintenance tool offers 99.0.0.
    QTest::newRow("earlier update failed")
        << QStringList() << "true" << true << "shown" << false << "true";
    QTest::newRow("earlier update failed, hidden start")
        << QStringList {"--start-hidden"} << "true" << true << "hidden" << false << "true";
    QTest::newRow("update to the offered version failed")
        << QStringList() << "99.0.0" << true << "shown" << false << "99.0.0";
    QTest::newRow("update to an older version failed")
        << QStringList() << "98.0.0" << true << QString() << false << "99.0.0";
    // This program is of that version or later: that update ran.
    QTest::newRow("failed update runs now")
        << QStringList() << "0.0.1" << true << QString() << false << "99.0.0";
    QTest::newRow("update program missing")
        << QStringList() << QString() << false << "shown" << false << "99.0.0";
    QTest::newRow("update program missing, hidden start")
        << QStringList {"--start-hidden"} << QString() << false << "hidden" << false << "99.0.0";
    QTest::newRow("update started")
        << QStringList() << QString() << true << QString() << false << "99.0.0";
    QTest::newRow("update started, hidden start")
        << QStringList {"--start-hidden"} << QString() << true << QString() << true << "99.0.0";
}

void TestMainProcess::updateFound()
{
    QFETCH(QStringList, args);
    QFETCH(QString, failedBefore);
    QFETCH(bool, updateProgram);
    QFETCH(QString, window);
    QFETCH(bool, forceHiddenAfter);
    QFETCH(QString, failedAfter);
    const QString folder = updateProgramFolder();
    QVERIFY(!folder.isEmpty());
    const QString ran = folder + "/hopvane.ran";
    QFile::remove(ran);
    QFile::remove(folder + "/hopvane");
    if (updateProgram) {
        // Records its folder, its arguments, the settings file as it finds
        // it and its environment.
        QVERIFY(
            writeScript(folder + "/hopvane",
                        "#!/bin/sh\n"
                        "out=\"$(dirname \"$0\")/hopvane\"\n"
                        "{ printf '%s\\n' \"$PWD\" \"$@\" ---; cat \"$TAVO_SETTINGS\"; echo ---; "
                        "env; } >\"$out.tmp\" && mv \"$out.tmp\" \"$out.ran\"\n"));
    }
    if (!failedBefore.isEmpty())
        QSettings().setValue("updateFailed",
                             failedBefore == "true" ? QVariant(true) : failedBefore);
    QSettings().sync();

    // The user's own library path, and none for the plug-ins or the GL
    // integration.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_LIBRARY_PATH", "/the/users/lib");
    env.remove("QT_QPA_PLATFORM_PLUGIN_PATH");
    env.remove("QT_XCB_GL_INTEGRATION");
    env.insert("TAVO_SETTINGS", QSettings().fileName());
    QProcess *p = startTavo(args, env, folder + "/tavo");
    if (window.isEmpty()) {
        // The update program takes over and the program ends.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ran), kWaitMs);
        QFile f(ran);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList parts = QString::fromUtf8(f.readAll()).split("---\n");
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(0).split('\n', Qt::SkipEmptyParts),
                 (QStringList {QFileInfo(folder).canonicalFilePath(), "-v", "--silentUpdate"}));
        // The offered version is marked as failed before the update starts.
        QVERIFY2(parts.at(1).contains("updateFailed=" + failedAfter), qPrintable(parts.at(1)));
        const QStringList environment = parts.at(2).split('\n');
        QVERIFY(environment.contains("LD_LIBRARY_PATH=/the/users/lib"));
        QCOMPARE(environment.filter("QT_QPA_PLATFORM_PLUGIN_PATH=").size(), 0);
        QCOMPARE(environment.filter("QT_XCB_GL_INTEGRATION=").size(), 0);
        QCOMPARE(environment.filter("TAVO_").filter("_ENV").size(), 0);
        QVERIFY(ended(p));
        const QString fault = exitFault(p, 0);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(!log().contains("Main window"));
    } else {
        QCOMPARE(windowState(), window);
        QVERIFY(!QFile::exists(ran));
        QCOMPARE(log().contains("application update started"), failedBefore.isEmpty());
        if (failedBefore.isEmpty())
            QVERIFY(log().contains("starting hopvane failed"));
    }
    QSettings settings;
    QCOMPARE(settings.value("forceHiddenStart", false).toBool(), forceHiddenAfter);
    QCOMPARE(settings.value("updateFailed").toString(), failedAfter);
}

// An update program that does not carry the update out (no network, a full
// disk, an install folder the user cannot write) is started once: every
// start after it shows the window.
void TestMainProcess::failedUpdateIsNotStartedAgain()
{
    const QString folder = updateProgramFolder();
    QVERIFY(!folder.isEmpty());
    const QString ran = folder + "/hopvane.ran";
    QFile::remove(ran);
    QVERIFY(
        writeScript(folder + "/hopvane", "#!/bin/sh\necho >>\"$(dirname \"$0\")/hopvane.ran\"\n"));
    QProcess *first = startTavo({}, QProcessEnvironment::systemEnvironment(), folder + "/tavo");
    QVERIFY(ended(first));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ran), kWaitMs);
    for (int start = 0; start < 2; ++start) {
        const int from = log().size();
        QProcess *again = startTavo({}, QProcessEnvironment::systemEnvironment(), folder + "/tavo");
        QCOMPARE(windowState(from), QString("shown"));
        QVERIFY(log().mid(from).contains("the update to 99.0.0 failed before"));
        QProcess quit;
        quit.start(folder + "/tavo", {"--quit"});
        QVERIFY(quit.waitForFinished(20000));
        QVERIFY(ended(again));
    }
    QFile f(ran);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().count('\n'), 1);
}

void TestMainProcess::hungCheckStillStarts_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("version query hangs") << "--version";
    QTest::newRow("update query hangs") << "--checkupdates";
}

// A maintenance tool that never answers costs the start the check's
// time-out, then the window comes as after a failed check.
void TestMainProcess::hungCheckStillStarts()
{
    QFETCH(QString, query);
    const QString folder = updateProgramFolder();
    QVERIFY(!folder.isEmpty());
    QVERIFY(writeScript(folder + "/hang" + query, QByteArray()));
    QElapsedTimer clock;
    clock.start();
    startTavo({}, QProcessEnvironment::systemEnvironment(), folder + "/tavo");
    QCOMPARE(windowState(), QString("shown"));
    QVERIFY2(clock.elapsed() >= 9000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(log().contains("update check timed out"));
    QCOMPARE(log().count("Check update error occured")
                 + log().count("check maintenance version error"),
             1);
}

QTEST_GUILESS_MAIN(TestMainProcess)
#include "tst_mainprocess.moc"
