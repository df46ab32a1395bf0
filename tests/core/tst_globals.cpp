#include "core/globalactions.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/imagedownloader.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "settings/updatecontroller.h"
#include "widgets/uimetrics.h"

#include <QAction>
#include <QApplication>
#include <QAudioFormat>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {

const char *const kTeardownSwitch = "--teardown-child";
const char *const kTeardownOrderSwitch = "--teardown-order-child";

void setIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
}

// A program run that leaves everything to the hub's teardown after main().
int runTeardownChild(int argc, char **argv)
{
    // As start-up does: the hub is made before the application object.
    Globals &globals = Globals::instance();
    globals.setWayland();
    {
        QApplication app(argc, argv);
        setIdentity();
        if (!globals.initRuntimeDb()) // left open: the hub closes it at exit
            return 3;
        globals.setRestart(true);
        globals.settings()->setRecordingDir(QStringLiteral("/kept/at/exit"));
        globals.setAllowMovingVideorecFrame(false);
        globals.actions()->quitAction()->setText(QStringLiteral("Bye"));
    }
    return 0;
}

// A program run that prints the name of each object the hub owns as it is
// destroyed after main(). The objects are made in an order of their own, so
// the printed order is the hub's and not the order of creation.
int runTeardownOrderChild(int argc, char **argv)
{
    Globals &globals = Globals::instance();
    {
        QApplication app(argc, argv);
        setIdentity();
        const auto watch = [](QObject *object, const char *name) {
            QObject::connect(object, &QObject::destroyed, [name] {
                std::printf("%s\n", name);
                std::fflush(stdout);
            });
        };
        watch(globals.appEventFilter(), "application event filter");
        watch(globals.updateController(), "update controller");
        watch(globals.usersCache(), "users cache");
        watch(globals.imageDownloader(), "image downloader");
        watch(globals.options(), "options");
        watch(globals.actions()->showMainWindowAction(), "actions"); // goes with them
        watch(globals.companies(), "companies");
        watch(globals.projects(), "projects");
        watch(globals.tickets(), "tasks");
        watch(globals.settings(), "settings");
        // A cached user whose avatar is still on its way at exit: the image
        // downloader holds a callback for it. The server takes the request
        // and never answers.
        QTcpServer silent;
        if (!silent.listen(QHostAddress::LocalHost))
            return 3;
        auto *user = new User(globals.usersCache());
        user->fromJson(
            {{"id", 7},
             {"avatar_url",
              QStringLiteral("http://127.0.0.1:%1/avatar.png").arg(silent.serverPort())}});
        QDeadlineTimer deadline(20000);
        while (!silent.hasPendingConnections() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!silent.hasPendingConnections() || !user->avatarPixmap().isNull())
            return 4;
    }
    return 0;
}

struct Flag
{
    const char *name;
    bool initial;
    std::function<bool()> get;
    std::function<void(bool)> set;
};

Globals &g()
{
    return Globals::instance();
}

const QList<Flag> &flags()
{
    static const QList<Flag> table = {
        {"uninstalling", false, [] { return g().isUninstalling(); },
         [](bool on) {
             g().setUninstalling(on);
         }},
        {"tracking", false, [] { return g().isTracking(); },
         [](bool on) {
             g().setTracking(on);
         }},
        {"key logging", false, [] { return g().keyLoggingEnabled(); },
         [](bool on) {
             g().setKeyLoggingEnabled(on);
         }},
        {"verbose mouse tracking", false, [] { return g().verboseMouseTracking(); },
         [](bool on) {
             g().setVerboseMouseTracking(on);
         }},
        {"autostart", false, [] { return g().isAutostart(); },
         [](bool on) {
             g().setAutostart(on);
         }},
        {"start hidden", false, [] { return g().isStartHidden(); },
         [](bool on) {
             g().setStartHidden(on);
         }},
        {"moving the recording frame", true, [] { return g().allowMovingVideorecFrame(); },
         [](bool on) {
             g().setAllowMovingVideorecFrame(on);
         }},
        {"continuous recording handled", false, [] { return g().isContinuousRecordingHandled(); },
         [](bool on) {
             g().setContinuousRecordingHandled(on);
         }},
        {"frame size locked", false, [] { return g().isFrameSizeLocked(); },
         [](bool on) {
             g().setFrameSizeLocked(on);
         }},
        {"recording active", false, [] { return g().recordingActive.load(); },
         [](bool on) {
             g().recordingActive = on;
         }},
    };
    return table;
}

} // namespace

class TestGlobals : public QObject
{
    Q_OBJECT

private slots:
    void oneObjectPerProcess();
    // Before any other function here makes the session options.
    void companyLookups_data();
    void companyLookups();
    void flags_data();
    void flags();
    void sessionFactsOnlyTurnOn();
    void mouseEffects();
    void staticValues();
    void defaultAudioFormat();
    void lastSelectedArea();
    void lockedFrameSize();
    void containers();
    void registeredWidgets();
    void sharedObjects();
    void signalsReachReceivers();
    void settingsAreLoadedOnFirstUse();
    void teardownSavesSettingsAfterApplication();
    void teardownOrder();
    void mousePressedFromHookThread();
};

void TestGlobals::oneObjectPerProcess()
{
    QCOMPARE(&Globals::instance(), &Globals::instance());
    QVERIFY(!Globals::instance().parent());
    QCOMPARE(Globals::instance().thread(), QThread::currentThread());
}

void TestGlobals::companyLookups_data()
{
    QTest::addColumn<bool>("withOptions");
    QTest::addColumn<QJsonObject>("user");
    QTest::addColumn<int>("lookedUp");
    QTest::addColumn<QString>("foundName"); // empty: none found
    QTest::addColumn<QString>("currentName");

    const QJsonObject noUser;
    const QJsonObject ofUnknown {{"id", 3}, {"id_company", 99}};
    const QJsonObject ofOther {{"id", 3}, {"id_company", 12}};
    QTest::newRow("no options") << false << ofOther << 12 << "Other" << QString();
    QTest::newRow("no user") << true << noUser << 11 << "Acme" << QString();
    QTest::newRow("unknown id") << true << ofUnknown << 99 << QString() << QString();
    QTest::newRow("found") << true << ofOther << 12 << "Other"
                           << "Other";
}

void TestGlobals::companyLookups()
{
    QFETCH(bool, withOptions);
    QFETCH(QJsonObject, user);
    QFETCH(int, lookedUp);
    QFETCH(QString, foundName);
    QFETCH(QString, currentName);

    // A company without an id is there too: no signed-in user must not find it.
    g().companies()->setFromJsonArray(QJsonArray {
        QJsonObject {{"id", 11}, {"name", "Acme"}},
        QJsonObject {{"id", 12}, {"name", "Other"}},
        QJsonObject {{"name", "No id"}},
    });
    if (withOptions) {
        g().options()->currentUser().clear();
        if (!user.isEmpty())
            g().options()->currentUser().fromJson(user);
    }

    Company *found = g().companyById(lookedUp);
    QCOMPARE(found ? found->name() : QString(), foundName);
    if (found)
        QCOMPARE(found, g().companies()->entityById(lookedUp));
    Company *current = g().currentCompany();
    QCOMPARE(current ? current->name() : QString(), currentName);
    // Looking does not make the session options.
    QCOMPARE(g().m_options != nullptr, withOptions);
}

void TestGlobals::flags_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < ::flags().size(); ++i)
        QTest::newRow(::flags().at(i).name) << i;
}

void TestGlobals::flags()
{
    QFETCH(int, index);
    const Flag &flag = ::flags().at(index);
    QCOMPARE(flag.get(), flag.initial);
    flag.set(!flag.initial);
    QCOMPARE(flag.get(), !flag.initial);
    // No flag is tied to another.
    for (const Flag &other : ::flags()) {
        if (&other != &flag)
            QCOMPARE(other.get(), other.initial);
    }
    flag.set(flag.initial);
    QCOMPARE(flag.get(), flag.initial);
}

void TestGlobals::sessionFactsOnlyTurnOn()
{
    QVERIFY(!g().isWayland());
    QVERIFY(!g().isGnome());
    g().setWayland();
    QVERIFY(g().isWayland());
    QVERIFY(!g().isGnome());
    g().setGnome();
    g().setWayland();
    QVERIFY(g().isWayland());
    QVERIFY(g().isGnome());
}

void TestGlobals::mouseEffects()
{
    QVERIFY(g().showClickRipple());
    QVERIFY(g().showCursorJump());
    g().setMouseEffects(false, true);
    QVERIFY(!g().showClickRipple());
    QVERIFY(g().showCursorJump());
    g().setMouseEffects(true, false);
    QVERIFY(g().showClickRipple());
    QVERIFY(!g().showCursorJump());
    g().setMouseEffects(true, true);
}

void TestGlobals::staticValues()
{
    QCOMPARE(Globals::appVersion(), QStringLiteral("0.1.469"));
    QCOMPARE(Globals::appVersionNumber(), QVersionNumber(0, 1, 469));
    QCOMPARE(Globals::appTitle(), QStringLiteral("Tavo 0.1.469"));
    QCOMPARE(Globals::osName(), QSysInfo::prettyProductName().simplified());
    QVERIFY(!Globals::osName().isEmpty());
    QVERIFY(!Globals::osName().contains(QLatin1String("  ")));
    QCOMPARE(Globals::versionWithOs(), QStringLiteral("0.1.469 ") + Globals::osName());
    QCOMPARE(Globals::platform(), 0);
    QCOMPARE(Globals::autoUpdateDisabled(), false);
    QCOMPARE(&Globals::appVersion(), &Globals::appVersion()); // computed once
}

void TestGlobals::defaultAudioFormat()
{
    const QAudioFormat &format = Globals::defaultAudioFormat();
    QCOMPARE(format.sampleRate(), 44100);
    QCOMPARE(format.channelCount(), 2);
    QCOMPARE(format.sampleSize(), 16);
    QCOMPARE(format.codec(), QStringLiteral("audio/pcm"));
    QCOMPARE(format.byteOrder(), QAudioFormat::LittleEndian);
    QCOMPARE(format.sampleType(), QAudioFormat::SignedInt);
    QVERIFY(format.isValid());
}

void TestGlobals::lastSelectedArea()
{
    for (bool video : {false, true}) {
        QVERIFY(g().lastSelectedArea(video).isNull());
        QCOMPARE(g().lastSelectedArea(video), QRect(QPoint(0, 0), QPoint(-1, -1)));
    }
    const QRect area(10, 20, 300, 200);
    g().setLastSelectedArea(area, true);
    QCOMPARE(g().lastSelectedArea(true), area);
    QVERIFY(g().lastSelectedArea(false).isNull());
    g().setLastSelectedArea(area.translated(5, 5), false);
    QCOMPARE(g().lastSelectedArea(false), area.translated(5, 5));
    QCOMPARE(g().lastSelectedArea(true), area);
}

void TestGlobals::lockedFrameSize()
{
    QCOMPARE(g().lockedFrameSize(), QSize(0, 0));
    g().setLockedFrameSize(QSize(640, 480));
    QCOMPARE(g().lockedFrameSize(), QSize(640, 480));
}

void TestGlobals::containers()
{
    QVERIFY(g().hiddenProjects().isEmpty());
    g().hiddenProjects() << 7 << 9;
    QCOMPARE(g().hiddenProjects(), QVector<qint32>({7, 9}));
    g().hiddenProjects().clear();
}

void TestGlobals::registeredWidgets()
{
    QVERIFY(!g().commentsScrollArea());
    QVERIFY(!g().commentsControlBar());
    QVERIFY(!g().controlBar());
    {
        QWidget commentsBar, listBar;
        g().setCommentsControlBar(&commentsBar);
        g().setControlBar(&listBar);
        QCOMPARE(g().commentsControlBar(), &commentsBar);
        QCOMPARE(g().controlBar(), &listBar);
        QVERIFY(!g().commentsScrollArea());
    }
    // A registered widget that is destroyed is no longer handed out.
    QVERIFY(!g().commentsControlBar());
    QVERIFY(!g().controlBar());
}

void TestGlobals::sharedObjects()
{
    GlobalActions *actions = g().actions();
    QVERIFY(actions);
    QCOMPARE(g().actions(), actions);
    QVERIFY(actions->startStopAction()->isEnabled());
    g().setStartStopActionEnabled(false);
    QVERIFY(!actions->startStopAction()->isEnabled());
    QVERIFY(actions->screenshotAction()->isEnabled());
    g().setStartStopActionEnabled(true);
    QVERIFY(actions->startStopAction()->isEnabled());

    QVERIFY(g().appEventFilter());
    QCOMPARE(g().appEventFilter(), g().appEventFilter());
    QVERIFY(!g().appEventFilter()->parent());
    QVERIFY(g().updateController());
    QVERIFY(!g().updateController()->parent());
    QVERIFY(!g().updateController()->isCheckRunning());
}

void TestGlobals::signalsReachReceivers()
{
    QSignalSpy started(&g(), &Globals::recordingStarted);
    QSignalSpy stopped(&g(), &Globals::recordingStopped);
    QSignalSpy quitChat(&g(), &Globals::ipcSendQuitChat);
    QSignalSpy pipewire(&g(), &Globals::pipewireClosed);
    QSignalSpy gallery(&g(), &Globals::screenGalleryUpdate);
    QSignalSpy screenshots(&g(), &Globals::updateScreenshotsGallery);
    QSignalSpy tracking(&g(), &Globals::updateTrackingElementsUI);
    emit g().recordingStarted();
    emit g().recordingStopped();
    emit g().ipcSendQuitChat();
    emit g().pipewireClosed();
    emit g().screenGalleryUpdate(false);
    emit g().updateScreenshotsGallery(4);
    emit g().updateTrackingElementsUI();
    for (QSignalSpy *spy : {&started, &stopped, &quitChat, &pipewire, &tracking})
        QCOMPARE(spy->count(), 1);
    QCOMPARE(gallery.value(0).value(0).toBool(), false);
    QCOMPARE(screenshots.value(0).value(0).toInt(), 4);
}

void TestGlobals::settingsAreLoadedOnFirstUse()
{
    setIdentity();
    QSettings().setValue(QStringLiteral("AppSettings/launchToTray"), false);
    baseFontPixelSize = 18; // as start-up stores it before the metrics
    buildUiMetrics(100);
    Settings *settings = g().settings();
    QVERIFY(settings);
    QCOMPARE(g().settings(), settings);
    QVERIFY(!settings->parent());
    QVERIFY(!settings->launchToTray());
    QVERIFY(settings->isCaptureFrameHotKeySet());
    // The tool and thumbnail defaults follow the interface metrics.
    QCOMPARE(settings->rectangleLineWidth(), 12);
    QCOMPARE(settings->textSize(), 12);
    QCOMPARE(settings->screenshotThumbsSize(), 96);
}

void TestGlobals::teardownSavesSettingsAfterApplication()
{
    // The hub goes after main() has returned and the application object is
    // gone: the settings are saved then (with the hub's own values), and
    // nothing touches a dead object on the way.
    setIdentity();
    QSettings().clear();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kTeardownSwitch)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QSettings store;
    QCOMPARE(store.value(QStringLiteral("AppSettings/recordingDir")).toString(),
             QStringLiteral("/kept/at/exit"));
    QCOMPARE(store.value(QStringLiteral("AppSettings/allowMovingVideorecFrame")).toBool(), false);
    QCOMPARE(store.value(QStringLiteral("AppSettings/captureFrameKeySequence")).toString(),
             QStringLiteral("Alt+1"));
}

void TestGlobals::teardownOrder()
{
    // Settings first (they save then), the collections from tasks to
    // companies, then the other owned objects and last the embedded ones.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kTeardownOrderSwitch)});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QStringList order = QString::fromUtf8(child.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(order,
             QStringList({"settings", "tasks", "projects", "companies", "actions", "options",
                          "image downloader", "users cache", "update controller",
                          "application event filter"}));
}

void TestGlobals::mousePressedFromHookThread()
{
    // The hook's thread emits; a receiver on the GUI thread gets it queued.
    int received = 0;
    QThread *receivedOn = nullptr;
    QObject receiver;
    connect(&g(), &Globals::mousePressed, &receiver, [&] {
        ++received;
        receivedOn = QThread::currentThread();
    });
    g().recordingActive = true;
    QThread *hook = QThread::create([] {
        if (g().recordingActive)
            emit g().mousePressed();
    });
    hook->start();
    QVERIFY(hook->wait(5000));
    delete hook;
    QTRY_COMPARE(received, 1);
    QCOMPARE(receivedOn, QThread::currentThread());
    g().recordingActive = false;
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], kTeardownSwitch) == 0)
        return runTeardownChild(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], kTeardownOrderSwitch) == 0)
        return runTeardownOrderChild(argc, argv);
    QApplication app(argc, argv);
    TestGlobals test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_globals.moc"
