#include "core/globals.h"
#include "core/mainprocess.h"
#include "core/runtimesettingsdatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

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
    void secondInstanceMessages_data();
    void secondInstanceMessages();
    void firstStartWithUninstall();
    void restartHandsOver();

private:
    QProcess *startTavo(const QStringList &args = {});
    int runTavo(const QStringList &args);
    QByteArray log() const;
    // waitForFinished() is false for a process that has ended already.
    static bool ended(QProcess *p)
    {
        return p->state() == QProcess::NotRunning || p->waitForFinished(20000);
    }
    bool waitForLog(const QString &text, int timeoutMs = 20000) const;
    QString m_dataDir;
    QList<QProcess *> m_running;
};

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
        quit.waitForFinished(20000);
    }
    for (QProcess *p : qAsConst(m_running)) {
        p->waitForFinished(10000);
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_running.clear();
    QDir(m_dataDir).removeRecursively();
}

QProcess *TestMainProcess::startTavo(const QStringList &args)
{
    auto *p = new QProcess;
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QStringLiteral(TAVO_PROGRAM), args);
    m_running << p;
    return p;
}

int TestMainProcess::runTavo(const QStringList &args)
{
    QProcess *p = startTavo(args);
    if (!p->waitForFinished(20000))
        return -1000;
    return p->exitCode();
}

QByteArray TestMainProcess::log() const
{
    QFile f(m_dataDir + "/logs.txt");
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
    QCOMPARE(runTavo(args), 0);
    if (!dataRemoved) // the uninstall takes the log file with it
        QVERIFY(waitForLog("Received '" + received + "' message from another instance"));
    if (firstEnds) {
        QVERIFY(ended(first));
        QCOMPARE(first->exitCode(), 0);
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
    QCOMPARE(runTavo({"--uninstall"}), 0);
    QVERIFY(!QDir(m_dataDir).exists());
}

void TestMainProcess::restartHandsOver()
{
    QProcess *old = startTavo();
    QVERIFY(waitForLog("MainWindow: initAppFromApi"));
    {
        RuntimeSettingsDatabase db;
        QVERIFY(db.open(Globals::runtimeDbPath()));
        db.setValue("isRestart", true);
        db.close();
    }
    QProcess *fresh = startTavo();
    // Logged before the log file is set up: it reaches the launcher's output.
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += fresh->readAll()).contains("restart detected..."), 20000);
    // The old process goes; the new one takes over the instance group.
    QCOMPARE(runTavo({"--quit"}), 0);
    QVERIFY(ended(old));
    QTest::qWait(500);
    QCOMPARE(fresh->state(), QProcess::Running);
    QCOMPARE(runTavo({"--quit"}), 0);
    QVERIFY(ended(fresh));
    QCOMPARE(fresh->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestMainProcess)
#include "tst_mainprocess.moc"
