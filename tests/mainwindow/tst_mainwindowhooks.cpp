#include "../widgets/manualclock.h"
#include "api/accesstokenstore.h"
#include "api/socketio.h"
#include "artefacts.h"
#include "capture_frame/captureframe.h"
#include "capture_frame/capturerunstate.h"
#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/startrecordbutton.h"
#include "core/globalactions.h"
#include "core/globals.h"
#include "core/settings.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "logcapture.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/traycontrol.h"
#include "programfonts.h"
#include "recording/nativescreenrecorder.h"
#include "servicecall.h"
#include "shownwindow.h"
#include "tasks/minimalbarwindow.h"
#include "widgets/uimetrics.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <memory>

using namespace servicecall;

// The main window's process hooks against the fake service and its
// socket.io server: the input hook's failures, the restart, the activity
// report, the unread-count retry, online pushes, the refresh after a
// re-activation and the mini timer window around recordings.
class TestMainWindowHooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hookFailures();
    void restartSteps_data();
    void restartSteps();
    void socketFollowsConnection();
    void unreadRetryWhileSignedIn();
    void onlinePushes();
    void activationGaps_data();
    void activationGaps();
    void recordingCoversMiniWindow();
    void recordedRegionFromTheCaptureWindow_data();
    void recordedRegionFromTheCaptureWindow();
    void trayMenuLeftOutOfTheFrozenDesktop();
    void signOutHidesMiniWindow();

private:
    MainWindow *signedIn(bool withSocket);
    // Signed in with a running timer and the mini window shown for it.
    MinimalBarWindow *shownMiniWindow();
    int countRequests(const QString &path);
    FakeService m_service;
    std::unique_ptr<MainWindow> m_window;
};

void TestMainWindowHooks::initTestCase()
{
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    ProgramFonts::registerFonts({});
    buildUiMetrics(100);
}

void TestMainWindowHooks::init()
{
    QVERIFY(Service::setApiBaseUrl(m_service.baseUrl()));
    QVERIFY(Service::setSocketBaseUrl(unreachableUrl()));
    QVERIFY(m_service.clearRequests());
}

void TestMainWindowHooks::cleanup()
{
    m_window.reset();
    removeAccessToken();
    Globals::instance().options()->accessToken().clear();
    Globals::instance().setTracking(false);
}

MainWindow *TestMainWindowHooks::signedIn(bool withSocket)
{
    if (withSocket)
        Service::setSocketBaseUrl(m_service.socketUrl());
    setAccessToken(Globals::instance().options()->accessToken(), kSeedToken);
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    m_window->initAppFromApi();
    MainWindow *window = m_window.get();
    if (!QTest::qWaitFor([window] { return window->isSignedIn(); }, 15000))
        qWarning("the window did not sign in");
    return window;
}

int TestMainWindowHooks::countRequests(const QString &path)
{
    int count = 0;
    for (const QJsonValue &request : m_service.requests())
        count += request.toObject().value("path").toString() == path;
    return count;
}

// Four silent retries, then one question; its Retry restarts the program.
void TestMainWindowHooks::hookFailures()
{
    MainWindow window;
    QList<int> asked;
    window.hooks()->setHookFailureQuestion([&asked](int status) {
        asked << status;
        return true;
    });
    int starts = 0;
    window.hooks()->setRestartSteps({[] { return true; }, [] {},
                                     [&starts](const QString &, const QStringList &) {
                                         ++starts;
                                         return false; // keep this test's process
                                     }});
    LogCapture log;
    for (int i = 0; i < 5; ++i)
        window.onKeyMouseTrackerFailed(7);
    QCOMPARE(log.count(QStringLiteral(", retrying...")), 4);
    QCOMPARE(log.count(QStringLiteral(", showing dialog...")), 1);
    QCOMPARE(asked, QList<int> {7});
    QCOMPARE(starts, 1);
    // Every further failure asks again.
    window.onKeyMouseTrackerFailed(64);
    QCOMPARE(asked, (QList<int> {7, 64}));
}

// The success path ends the process; these are the two failures: a slot
// never taken is not given back, and a start that fails leaves this process
// running without the restart marker.
void TestMainWindowHooks::restartSteps_data()
{
    QTest::addColumn<bool>("acquired");
    QTest::addColumn<int>("releases");
    QTest::newRow("acquired, start fails") << true << 1;
    QTest::newRow("not acquired, start fails: nothing released") << false << 0;
}

void TestMainWindowHooks::restartSteps()
{
    QFETCH(bool, acquired);
    QFETCH(int, releases);
    MainWindow window;
    int released = 0;
    QStringList arguments;
    QString started;
    // The new process reads the settings at once: the last save (the scale
    // just applied) is in the file when it starts.
    QByteArray fileAtStart;
    window.hooks()->setRestartSteps({[acquired] { return acquired; }, [&released] { ++released; },
                                     [&](const QString &program, const QStringList &args) {
                                         started = program;
                                         arguments = args;
                                         QFile file(QSettings().fileName());
                                         if (file.open(QIODevice::ReadOnly))
                                             fileAtStart = file.readAll();
                                         return false;
                                     }});
    Settings *settings = Globals::instance().settings();
    const int scale = settings->scaleFactor() == 150 ? 200 : 150;
    settings->setScaleFactor(scale);
    settings->save();
    LogCapture log;
    window.restartApp();
    QVERIFY2(fileAtStart.contains("scaleFactor=" + QByteArray::number(scale)), fileAtStart);
    QCOMPARE(released, releases);
    QCOMPARE(started, QCoreApplication::applicationFilePath());
    QCOMPARE(arguments, QCoreApplication::arguments().mid(1));
    QVERIFY(!Globals::instance().isRestart());
    QVERIFY(log.contains(QStringLiteral("the new process did not start")));
    QCOMPARE(log.contains(QStringLiteral("can't acquire restart semaphore")), !acquired);
    // Still running: the service answers this process.
    QVERIFY(m_service.clearRequests());
}

// Connected: projects and counts again and the report runs; closed: the
// report stops.
void TestMainWindowHooks::socketFollowsConnection()
{
    const QString socketUrl = m_service.openSocketServer(25000, 20000);
    QVERIFY(!socketUrl.isEmpty());
    QVERIFY(Service::setSocketBaseUrl(socketUrl));
    MainWindow *window = signedIn(false);
    QVERIFY(window->isSignedIn());
    QTRY_VERIFY_WITH_TIMEOUT(Globals::instance().socketIO()->isConnected(), 10000);
    QTRY_VERIFY(window->hooks()->isActivityReportRunning());
    QTRY_VERIFY(countRequests(QStringLiteral("/projects")) >= 1);
    QTRY_VERIFY(countRequests(QStringLiteral("/events/counts-by-project-unread")) >= 2);

    // A dashboard push asks for the counts again.
    const int counts = countRequests(QStringLiteral("/events/counts-by-project-unread"));
    QVERIFY(m_service.emitSocketEvent(QStringLiteral("dashboard_event"), QJsonObject()));
    QTRY_VERIFY(countRequests(QStringLiteral("/events/counts-by-project-unread")) > counts);

    QVERIFY(m_service.stopSocketServer());
    QTRY_VERIFY_WITH_TIMEOUT(!window->hooks()->isActivityReportRunning(), 10000);
    QVERIFY(m_service.startSocketServer());
}

void TestMainWindowHooks::unreadRetryWhileSignedIn()
{
    QVERIFY(m_service.script(
        QJsonDocument::fromJson(
            R"({"path":"/events/counts-by-project-unread","status":500,"times":20,"json":{}})")
            .object()));
    MainWindow *window = signedIn(false);
    QTRY_VERIFY_WITH_TIMEOUT(window->hooks()->isUnreadRetryPending(), 10000);
    window->onLogout();
    QVERIFY(!window->hooks()->isUnreadRetryPending());
}

void TestMainWindowHooks::onlinePushes()
{
    // The window's socket client is the hub's.
    QVERIFY(signedIn(false));
    UsersCache *users = Globals::instance().usersCache();
    users->createUser(102);
    User *known = users->user(102);
    QVERIFY(known);
    QSignalSpy updated(known, &User::updated);
    emit Globals::instance().socketIO()->userChangeOnline(102, true, true,
                                                          QStringLiteral("2026-12-27 10:00:00"));
    QTRY_VERIFY(updated.count() >= 1);
    QVERIFY(known->isOnline());

    QVERIFY(!users->user(777));
    for (int i = 0; i < 3; ++i)
        emit Globals::instance().socketIO()->userChangeOnline(777, true, false, QString());
    QTRY_VERIFY(users->user(777));
}

void TestMainWindowHooks::activationGaps_data()
{
    QTest::addColumn<qint64>("gapMs");
    QTest::addColumn<bool>("counts");
    QTest::addColumn<bool>("list");
    QTest::newRow("3 s: nothing") << qint64(3000) << false << false;
    QTest::newRow("6 s: the unread counts") << qint64(6000) << true << false;
    QTest::newRow("12 s: the task list") << qint64(12000) << false << true;
}

void TestMainWindowHooks::activationGaps()
{
    QFETCH(qint64, gapMs);
    QFETCH(bool, counts);
    QFETCH(bool, list);
    MainWindow *window = signedIn(false);
    qint64 now = 1000000;
    window->hooks()->setActivationClock([&now] { return now; });
    window->refreshAfterActivation();
    QTest::qWait(300);
    QVERIFY(m_service.clearRequests());
    now += gapMs;
    window->refreshAfterActivation();
    QTest::qWait(500);
    QCOMPARE(countRequests(QStringLiteral("/events/counts-by-project-unread")) > 0, counts);
    QCOMPARE(countRequests(QStringLiteral("/issues")) > 0, list);
}

MinimalBarWindow *TestMainWindowHooks::shownMiniWindow()
{
    MainWindow *window = signedIn(false);
    Globals &hub = Globals::instance();
    hub.settings()->setShowFloatingPanel(true);
    hub.setTracking(true);
    window->showFloatingWindowOnTimerStart();
    MinimalBarWindow *mini = window->minimalBarWindow();
    return QTest::qWaitFor([mini] { return mini->isVisible(); }) ? mini : nullptr;
}

// A recording over the mini window hides it; it returns after the stop while
// the timer runs, and the capture actions follow the recording. The region
// is the capture window's own, as the recording takes it.
void TestMainWindowHooks::recordingCoversMiniWindow()
{
    MinimalBarWindow *mini = shownMiniWindow();
    QVERIFY(mini);
    Globals &hub = Globals::instance();
    CaptureFrame *frame = hub.captureFrame();
    const QPoint origin = frame->mapToGlobal(QPoint(0, 0));
    frame->setSelection(mini->geometry().adjusted(-10, -10, 10, 10).translated(-origin));
    emit hub.recordingStarted();
    QVERIFY(!mini->isVisible());
    QVERIFY(!hub.actions()->captureVideoAction()->isEnabled());
    QVERIFY(hub.recordingActive);
    emit hub.recordingStopped();
    QVERIFY(mini->isVisible());
    QVERIFY(hub.actions()->captureVideoAction()->isEnabled());
    QVERIFY(!hub.recordingActive);

    // Elsewhere on the screen: the mini window stays.
    mini->move(400, 400);
    frame->setSelection(QRect(QPoint(0, 0), QSize(40, 40)).translated(-origin));
    emit hub.recordingStarted();
    QVERIFY(mini->isVisible());
    emit hub.recordingStopped();
}

void TestMainWindowHooks::recordedRegionFromTheCaptureWindow_data()
{
    QTest::addColumn<bool>("covering");
    QTest::newRow("a region over the mini window") << true;
    QTest::newRow("a region elsewhere") << false;
}

// The same as a person makes it on the display: the capture window opened
// from the tray menu, a region dragged out with the pointer, REC clicked
// and, once it records, STOP.
void TestMainWindowHooks::recordedRegionFromTheCaptureWindow()
{
    QFETCH(bool, covering);
    QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/xdotool")), "needs /usr/bin/xdotool");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Globals &hub = Globals::instance();
    Settings *settings = hub.settings();
    settings->setRecordingDir(folder.path());
    settings->setShowLastSelectedArea(false);
    settings->setGalleryVisibleAfterScreenshot(1);
    settings->setRecordingControlsPosition(3);
    settings->setUseAudioDevice(false);
    settings->setSkipVideoTimer(0);
    hub.captureRunState()->setDeviceSource([] {
        return QPair<RecordsButtonMenu::Device, QList<RecordsButtonMenu::Device>> {{}, {}};
    });
    MinimalBarWindow *mini = shownMiniWindow();
    QVERIFY(mini);
    mini->move(1200, 160);
    QTRY_COMPARE(mini->pos(), QPoint(1200, 160));
    const QRect region = covering ? mini->geometry().adjusted(-40, -40, 40, 40)
                                  : QRect(QPoint(200, 300), QPoint(600, 600));
    const QString row = covering ? QStringLiteral("covering") : QStringLiteral("elsewhere");

    // The countdown waits for the second click on REC: its clock stands still.
    ManualClock clock;
    CaptureFrame *frame = hub.captureFrame();
    frame->setAnimationClock(&clock);
    QPointer<CaptureFrame> guard(frame);
    // After a failure half-way: no recording or open window is left to the
    // next case.
    const auto unclock = qScopeGuard([&guard, &hub] {
        if (!guard)
            return;
        guard->setAnimationClock(nullptr);
        if (guard->mode() == CaptureFrame::Recording)
            QMetaObject::invokeMethod(guard.data(), "onRecord");
        else
            guard->closeAndReset();
        if (!QTest::qWaitFor([&hub] { return !hub.recordingActive; }, 20000))
            qWarning("the recording of a failed case did not stop");
    });
    QSignalSpy started(&hub, &Globals::recordingStarted);
    QSignalSpy stopped(&hub, &Globals::recordingStopped);

    // The tray host opens the menu where the icon is; the entry is clicked.
    QMenu *menu = m_window->tray()->menu();
    menu->popup(QPoint(300, 100));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QAction *video = hub.actions()->captureVideoAction();
    SHOWN_CLICK(ShownWindow::click(menu, menu->actionGeometry(video).center()));
    QTRY_VERIFY_WITH_TIMEOUT(frame->isVisible(), 15000);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QTest::qWait(300); // the frozen desktop is drawn

    QVERIFY(ShownWindow::xdotoolDrag(frame->mapToGlobal(region.topLeft()),
                                     frame->mapToGlobal(region.bottomRight())));
    QTRY_COMPARE_WITH_TIMEOUT(frame->mode(), int(CaptureFrame::AreaChosen), 15000);
    QCOMPARE(frame->mapToGlobal(frame->selection().topLeft()), region.topLeft());
    QVERIFY(mini->isVisible());
    auto *bar = frame->findChild<RecordsButtonMenu *>();
    QVERIFY(bar);
    QTRY_VERIFY(bar->startButton()->isVisible());
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(
        artefactPath(QStringLiteral("tst_mainwindowhooks"), row + QStringLiteral("-chosen.png"))));
    SHOWN_CLICK(ShownWindow::xdotoolClick(bar->startButton()));
    QTRY_VERIFY(bar->startButton()->isCountingDown());
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    SHOWN_CLICK(ShownWindow::xdotoolClick(bar->startButton()));
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 15000);
    QTRY_COMPARE(frame->mode(), int(CaptureFrame::Recording));

    // While it records: the mini window is away when the region covers it,
    // and nothing starts another capture or quits.
    QCOMPARE(mini->isVisible(), !covering);
    QVERIFY(!video->isEnabled());
    QVERIFY(!hub.actions()->quitAction()->isEnabled());
    QSignalSpy frames(frame->findChild<NativeScreenRecorder *>(),
                      &NativeScreenRecorder::newCapturedImage);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 20000);
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(artefactPath(
        QStringLiteral("tst_mainwindowhooks"), row + QStringLiteral("-recording.png"))));
    QCOMPARE(mini->isVisible(), !covering);

    SHOWN_CLICK(ShownWindow::xdotoolClick(frame->findChild<QWidget *>("recordButton")));
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 20000);
    QVERIFY(mini->isVisible());
    QCOMPARE(mini->geometry().topLeft(), QPoint(1200, 160));
    QVERIFY(video->isEnabled());
    QVERIFY(hub.actions()->quitAction()->isEnabled());
    QVERIFY(!hub.recordingActive);
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(QDir(folder.path()).entryList({"*.mp4"}, QDir::Files).size(), 1);
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(
        artefactPath(QStringLiteral("tst_mainwindowhooks"), row + QStringLiteral("-stopped.png"))));
}

// The mini window of a session goes with the session; its task and its
// start button are no longer the window's after a sign-out.
void TestMainWindowHooks::signOutHidesMiniWindow()
{
    MinimalBarWindow *mini = shownMiniWindow();
    QVERIFY(mini);
    Globals::instance().setTracking(false);
    QVERIFY(mini->isVisible());
    m_window->onLogout();
    QVERIFY(!mini->isVisible());
}

QTEST_MAIN(TestMainWindowHooks)

// A screenshot chosen in the tray menu freezes the desktop as it is under
// the menu, which has closed: none of the menu's pixels over the mini window.
void TestMainWindowHooks::trayMenuLeftOutOfTheFrozenDesktop()
{
    Globals &hub = Globals::instance();
    hub.settings()->setShowLastSelectedArea(false);
    MinimalBarWindow *mini = shownMiniWindow();
    QVERIFY(mini);
    mini->move(600, 400);
    QTRY_COMPARE(mini->pos(), QPoint(600, 400));
    QMenu *menu = m_window->tray()->menu();
    menu->popup(QPoint(620, 380));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QImage menuPicture = menu->grab().toImage();
    const QRect probe = menu->geometry().intersected(mini->geometry());
    QVERIFY(probe.width() > 50 && probe.height() > 10);
    CaptureFrame *frame = hub.captureFrame();
    QPointer<CaptureFrame> guard(frame);
    const auto closeFrame = qScopeGuard([&guard] {
        if (guard)
            guard->closeAndReset();
    });
    const QPoint menuAt = menu->pos();
    SHOWN_CLICK(
        ShownWindow::click(menu, menu->actionGeometry(hub.actions()->screenshotAction()).center()));
    QTRY_VERIFY_WITH_TIMEOUT(frame->isVisible(), 15000);
    const QImage frozen = frame->frozenScreen().toImage();
    int menuPixels = 0;
    for (int y = probe.top(); y <= probe.bottom(); ++y)
        for (int x = probe.left(); x <= probe.right(); ++x)
            if (frozen.pixel(x, y) == menuPicture.pixel(x - menuAt.x(), y - menuAt.y()))
                ++menuPixels;
    const QImage miniPicture = mini->grab().toImage();
    const QPoint inMini = probe.center() - mini->pos();
    QVERIFY2(menuPixels < probe.width() * probe.height() / 20,
             qPrintable(QStringLiteral("%1 of %2 pixels are the menu's")
                            .arg(menuPixels)
                            .arg(probe.width() * probe.height())));
    QCOMPARE(QColor(frozen.pixel(probe.center())), QColor(miniPicture.pixel(inMini)));
}

#include "tst_mainwindowhooks.moc"
