#include "../widgets/manualclock.h"
#include "api/accesstokenstore.h"
#include "api/socketio.h"
#include "artefacts.h"
#include "capture_frame/captureframe.h"
#include "core/globalactions.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/settingswriter.h"
#include "entities/entitycollection.h"
#include "entities/requests/appinitapi.h"
#include "entities/ticket.h"
#include "formfixture.h"
#include "logcapture.h"
#include "mainwindow/loginform.h"
#include "mainwindow/mainform.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/traycontrol.h"
#include "servicecall.h"
#include "shownwindow.h"
#include "tasks/currenttaskbar.h"
#include "tasks/ticketsmodel.h"
#include "tracking/keymouseeventstracker.h"
#include "tracking/screenshotagreementform.h"
#include "tracking/task.h"
#include "tracking/uiohookworker.h"
#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include <QAction>
#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

namespace {

// Counts the events of one type that reach the objects it filters.
class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type)
        : m_type(type)
    { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        return QObject::eventFilter(watched, event);
    }
    int count = 0;

private:
    QEvent::Type m_type;
};

} // namespace

using namespace servicecall;

namespace {

// Pixels of the badge's colour in the tray icon's 48-pixel picture.
int badgePixels(const QIcon &icon)
{
    const QImage image = icon.pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == QColor(0xc4, 0x45, 0x12);
    return count;
}

} // namespace

// The real main window against the fake service, on a display with a tray
// host: which page each start reaches, the sign-out on a refused token, the
// tray icon with its badge, blink and watchdog, and the title.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void signInDecision_data();
    void signInDecision();
    void refusedTokenSignsOutOnce();
    void offlineWithoutCacheShowsTheList();
    void hiddenStartStaysHidden();
    void hookStartsAfterTheFirstPage_data();
    void hookStartsAfterTheFirstPage();
    void screenshotConsent();
    void equalCountDoesNothing();
    void watchdogReshowsTrayIcon();
    void trayMenu();
    void signOutAndInAgain();
    void signOutDeliversTheStop_data();
    void signOutDeliversTheStop();
    void badgeCountsAndBlink();
    void titleAndTooltip();
    void mainRoad();
    void captureWindowWired();
    void taskCreatorOpensTheTagManager();
    void taskCreatorTagListsTheTagsAgain();

private:
    // Paths the service received, in order.
    QStringList receivedPaths();
    // A window started the way start-up does it, with token as the stored
    // token; waits until it has decided.
    MainWindow *start(const QString &token);
    // The signed-in window, its form and the task creator with its subject.
    struct TaskCreator
    {
        MainWindow *window = nullptr;
        MainForm *form = nullptr;
        QWidget *creator = nullptr;
        QLineEdit *subject = nullptr;
    };
    void openTaskCreator(TaskCreator &open);
    // Signed in with the consent given, the first task card's timer
    // started through the bar's button: the form.
    MainForm *startTracking(MainWindow *window);
    FakeService m_service;
    // The tray's clock where a test sets it; outlives every window.
    ManualClock m_clock;
    std::unique_ptr<MainWindow> m_window;
    // The hides of the window start() showed.
    EventCounter m_hides {QEvent::Hide};
};

void TestMainWindow::initTestCase()
{
    // The tray host of the test command may still be taking the tray over
    // when the first tests start.
    const bool tray
        = QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000);
    if (!tray) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("no tray host on the display");
        QSKIP("no tray host on the display (scripts/test starts one)");
    }
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    // The program's fonts, as start-up loads them, so the pictures read true.
    FormFixture::registerFonts();
    buildUiMetrics(100);
}

void TestMainWindow::init()
{
    QVERIFY(Service::setApiBaseUrl(m_service.baseUrl()));
    QVERIFY(m_service.clearRequests());
    Globals::instance().options()->setCompanyId(QString());
}

void TestMainWindow::cleanup()
{
    m_window.reset();
    removeAccessToken();
    Globals::instance().options()->accessToken().clear();
}

MainWindow *TestMainWindow::start(const QString &token)
{
    Options *options = Globals::instance().options();
    setAccessToken(options->accessToken(), token);
    if (token.isEmpty())
        removeAccessToken();
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    m_hides.count = 0;
    m_window->installEventFilter(&m_hides);
    m_window->initAppFromApi();
    MainWindow *window = m_window.get();
    const bool decided = QTest::qWaitFor(
        [window] {
            return window->isSignedIn()
                || FormFixture::pageStackOf(*window)->currentWidget()
                == window->findChild<LoginForm *>();
        },
        15000);
    if (!decided)
        qWarning("the window did not decide in time");
    return window;
}

void TestMainWindow::signInDecision_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("script"); // for auth/init
    QTest::addColumn<bool>("unreachable");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("tokenKept");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<QStringList>("notLogged");

    QTest::newRow("no token") << QString() << QByteArray() << false << false << false
                              << QStringList() << QStringList {"appInitAPI"};
    QTest::newRow("good token") << kSeedToken << QByteArray() << false << true << true
                                << QStringList {"MainWindow: appInitAPI finished",
                                                "MainWindow::onAuthorized online"}
                                << QStringList {"finished with error"};
    QTest::newRow("401") << QStringLiteral("refused-token") << QByteArray() << false << false
                         << false << QStringList {"BaseAPI: authetication error"}
                         << QStringList {"onAuthorized"};
    QTest::newRow("network down") << kSeedToken << QByteArray() << true << true << true
                                  << QStringList {"MainWindow: appInitAPI finished with error",
                                                  "MainWindow::onAuthorized offline"}
                                  << QStringList {"m_appInitApi error"};
    QTest::newRow("500") << kSeedToken
                         << QByteArray(R"({"path":"/auth/init","status":500,"json":{}})") << false
                         << true << true
                         << QStringList {"MainWindow: appInitAPI finished with error",
                                         "MainWindow::onAuthorized offline"}
                         << QStringList {"m_appInitApi error"};
    QTest::newRow("403") << kSeedToken << QByteArray(R"({"path":"/auth/init","status":403,
                                          "json":{"name":"Forbidden","message":"Blocked"}})")
                         << false << false << true << QStringList {"m_appInitApi error 403 Blocked"}
                         << QStringList {"onAuthorized"};
}

void TestMainWindow::signInDecision()
{
    // The window's minimise and maximise buttons: off at the fixed sign-in
    // size, on with the main form.
    const Qt::WindowFlags kSizeButtons
        = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    QFETCH(QString, token);
    QFETCH(QByteArray, script);
    QFETCH(bool, unreachable);
    QFETCH(bool, signedIn);
    QFETCH(bool, tokenKept);
    QFETCH(QStringList, logged);
    QFETCH(QStringList, notLogged);

    if (!script.isEmpty())
        QVERIFY(m_service.script(QJsonDocument::fromJson(script).object()));
    if (unreachable)
        QVERIFY(Service::setApiBaseUrl(unreachableUrl()));
    LogCapture log;
    MainWindow *window = start(token);
    // A refused token signs out after the refusal: let it run.
    QTest::qWait(200);

    QCOMPARE(window->isSignedIn(), signedIn);
    // Either page's size and buttons are set on the window as it is shown:
    // it is not hidden (taken off the screen) and shown again meanwhile.
    QVERIFY(window->isVisible());
    QCOMPARE(m_hides.count, 0);
    if (signedIn) {
        QVERIFY(FormFixture::pageStackOf(*window)->currentWidget()
                != window->findChild<LoginForm *>());
        QVERIFY(window->tray()->icon()->isVisible());
        QCOMPARE(window->minimumSize(), mainWindowSize);
        QCOMPARE(window->windowFlags() & kSizeButtons, kSizeButtons);
    } else {
        QCOMPARE(FormFixture::pageStackOf(*window)->currentWidget(),
                 window->findChild<LoginForm *>());
        // The fixed sign-in size, centred on the screen.
        const QSize size(scaledPx(735), scaledPx(520));
        QCOMPARE(window->size(), size);
        QCOMPARE(window->minimumSize(), size);
        QCOMPARE(window->maximumSize(), size);
        QCOMPARE(window->windowFlags() & kSizeButtons, Qt::WindowFlags());
        const QRect screen = window->screenForRect(window->rememberedGeometry())->geometry();
        QVERIFY(qAbs(window->geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(window->geometry().center().y() - screen.center().y()) <= 1);
    }
    QCOMPARE(loadAccessToken().isEmpty(), !tokenKept);
    QCOMPARE(Globals::instance().options()->accessToken().isEmpty(), !tokenKept);
    for (const QString &line : logged)
        QVERIFY2(log.contains(line), qPrintable(line));
    for (const QString &line : notLogged)
        QVERIFY2(!log.contains(line), qPrintable(line));
    const QJsonArray requests = m_service.requests();
    bool initSent = false;
    for (const QJsonValue &request : requests)
        initSent |= request.toObject().value("path").toString() == QLatin1String("/auth/init");
    QCOMPARE(initSent, !token.isEmpty() && !unreachable);
}

// Signed in offline with nothing cached, before any company was chosen:
// the form shows its task list (empty), not the comments page of no task
// with the texts of the form description.
void TestMainWindow::offlineWithoutCacheShowsTheList()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(data + QStringLiteral("/ada@example.test.db") + QLatin1String(suffix));
    // Nor anything in memory from an earlier sign-in of this process.
    Globals &hub = Globals::instance();
    for (EntityCollection *collection : {hub.companies(), hub.projects(), hub.tickets()}) {
        collection->clear();
        collection->setCurrentId(-1);
    }
    QVERIFY(Service::setApiBaseUrl(unreachableUrl()));
    LogCapture log;
    MainWindow *window = start(kSeedToken);
    QVERIFY(window->isSignedIn());
    QVERIFY(log.contains(QStringLiteral("MainWindow::onAuthorized offline")));
    auto *form = window->findChild<MainForm *>();
    QVERIFY(form);
    QTRY_VERIFY(form->isVisible());
    auto *pages = form->findChild<QStackedWidget *>(QStringLiteral("ticketsStackedWidget"));
    QVERIFY(pages);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("ticketsListPage"));
    const QStringList placeholders {"TextLabel", "TicketName", "number", "logo", "star", "bug"};
    QStringList shown;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->isVisible() && placeholders.contains(label->text()))
            shown << label->objectName() + QLatin1Char('=') + label->text();
    }
    for (const QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        if (edit->isVisible() && placeholders.contains(edit->text()))
            shown << edit->objectName() + QLatin1Char('=') + edit->text();
    }
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QStringLiteral(", "))));
}

void TestMainWindow::refusedTokenSignsOutOnce()
{
    MainWindow *window = start(kSeedToken);
    QVERIFY(window->isSignedIn());

    // The service stops taking the token: three requests are refused at once.
    QVERIFY(m_service.script(
        QJsonDocument::fromJson(
            R"({"path":"/auth/init","status":401,"times":3,"json":{"message":"Expired"}})")
            .object()));
    LogCapture log;
    std::vector<std::unique_ptr<AppInitAPI>> calls;
    for (int i = 0; i < 3; ++i) {
        calls.push_back(std::make_unique<AppInitAPI>());
        calls.back()->enqueue();
    }
    QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("BaseAPI: authetication error")) == 3, 10000);
    QTRY_VERIFY(!window->isSignedIn());
    QTest::qWait(200);
    QCOMPARE(log.count(QStringLiteral("MainWindow::onLogout")), 1);
    QCOMPARE(FormFixture::pageStackOf(*window)->currentWidget(), window->findChild<LoginForm *>());
    QVERIFY(loadAccessToken().isEmpty());
    QVERIFY(!Globals::instance().socketIO()->isConnected());
}

void TestMainWindow::hiddenStartStaysHidden()
{
    setAccessToken(Globals::instance().options()->accessToken(), kSeedToken);
    m_window = std::make_unique<MainWindow>();
    m_window->initAppFromApi(); // never shown: a hidden start
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isSignedIn(), 15000);
    QVERIFY(m_window->tray()->icon()->isVisible());
    QTest::qWait(100);
    QVERIFY(!m_window->isVisible());
    m_window->onRaiseMainWindow();
    QVERIFY(m_window->isVisible());
}

void TestMainWindow::hookStartsAfterTheFirstPage_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    QTest::newRow("hidden start") << false;
}

// The keyboard and mouse hook stays off while the window builds its first
// page and starts once that page is painted, or on the next turn of the
// event loop when the window starts hidden.
void TestMainWindow::hookStartsAfterTheFirstPage()
{
    QFETCH(bool, shown);
    KeyMouseEventsTracker *tracker = KeyMouseEventsTracker::instance();
    tracker->stopUiohookWorker();
    QVERIFY(!tracker->isHookThreadRunning());
    QSignalSpy started(UiohookWorker::instance(), &UiohookWorker::started);
    m_window = std::make_unique<MainWindow>();
    QVERIFY(!tracker->isHookThreadRunning());
    if (shown) {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 5000);
    QVERIFY(tracker->isHookThreadRunning());
    QCOMPARE(m_window->isVisible(), shown);
}

void TestMainWindow::screenshotConsent()
{
    MainWindow *window = start(kSeedToken);
    QVERIFY(window->isSignedIn());
    const QString group = AppInitAPI::userGroup(QStringLiteral("ada@example.test"));
    // The start the user asked for goes ahead after a yes: with no task
    // chosen yet its start path asks for one.
    QStringList boxes;
    const auto closeBoxes = [&boxes] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes << box->windowTitle();
            box->close();
        }
    };
    QTimer closer;
    connect(&closer, &QTimer::timeout, closeBoxes);
    closer.start(50);

    // No: nothing starts, nothing is stored.
    window->showScreenshotAgreement();
    auto *page = qobject_cast<ScreenshotAgreementForm *>(
        FormFixture::pageStackOf(*window)->currentWidget());
    QVERIFY(page);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    SHOWN_CLICK(ShownWindow::click(page->findChild<QWidget *>(QStringLiteral("noAgreeButton"))));
    QCOMPARE(FormFixture::pageStackOf(*window)->currentWidget(), window->findChild<MainForm *>());
    QTest::qWait(150);
    QVERIFY(boxes.isEmpty());
    QVERIFY(!SettingsWriter::shared().value(group + QStringLiteral("/agreeToScreenshot")).toBool());

    // Yes: stored under the user's group, and the start goes ahead once,
    // though the shared action is still disabled.
    QVERIFY(!Globals::instance().actions()->startStopAction()->isEnabled());
    window->showScreenshotAgreement();
    QCOMPARE(FormFixture::pageStackOf(*window)->currentWidget(), page);
    SHOWN_CLICK(ShownWindow::click(page->findChild<QWidget *>(QStringLiteral("agreeButton"))));
    QTRY_COMPARE(boxes, QStringList {"Select project or ticket"});
    QCOMPARE(FormFixture::pageStackOf(*window)->currentWidget(), window->findChild<MainForm *>());
    // Handed to the settings file's writer; in the file once it has written.
    QVERIFY(SettingsWriter::shared().value(group + QStringLiteral("/agreeToScreenshot")).toBool());
    SettingsWriter::shared().flush();
    QVERIFY(QSettings().value(group + QStringLiteral("/agreeToScreenshot")).toBool());
    QVERIFY(!window->isTimerRunning());
}

void TestMainWindow::equalCountDoesNothing()
{
    MainWindow *window = start(kSeedToken);
    ManualClock &clock = m_clock;
    window->tray()->setClock(&clock);
    QSignalSpy blink(window, &MainWindow::requestTrayIconBlink);
    window->setNotificationCount(0);
    QCOMPARE(blink.count(), 0);
    QVERIFY(!window->tray()->isBlinking());

    // Signed out: a change still blinks, the icon keeps its picture.
    window->onLogout();
    const qint64 before = window->tray()->icon()->icon().cacheKey();
    window->setNotificationCount(4);
    QCOMPARE(blink.count(), 1);
    QVERIFY(window->tray()->isBlinking());
    for (int step = 0; step < 12; ++step) {
        clock.advance(500);
        QCOMPARE(window->tray()->icon()->icon().cacheKey(), before);
    }
    QVERIFY(!window->tray()->isBlinking());
    QVERIFY(window->tray()->isBadgeShown());
}

void TestMainWindow::watchdogReshowsTrayIcon()
{
    MainWindow *window = start(kSeedToken);
    ManualClock &clock = m_clock;
    window->tray()->setClock(&clock);
    QVERIFY(window->tray()->icon()->isVisible());
    LogCapture log;
    window->tray()->icon()->hide();
    clock.advance(1000);
    QVERIFY(window->tray()->icon()->isVisible());
    QVERIFY(log.contains(QStringLiteral("detected tray icon missing")));
    // One watchdog, also after signing in again.
    window->onLogout();
    setAccessToken(Globals::instance().options()->accessToken(), kSeedToken);
    window->initAppFromApi();
    QTRY_VERIFY(window->isSignedIn());
    log.clear();
    window->tray()->icon()->hide();
    clock.advance(1000);
    QVERIFY(window->tray()->icon()->isVisible());
    clock.advance(3000);
    QCOMPARE(log.count(QStringLiteral("detected tray icon missing")), 1);
}

void TestMainWindow::trayMenu()
{
    MainWindow *window = start(kSeedToken);
    QMenu *menu = window->tray()->menu();
    QCOMPARE(window->tray()->icon()->contextMenu(), menu);
    GlobalActions *actions = Globals::instance().actions();
    const QList<QAction *> expected {
        actions->showMainWindowAction(),      actions->startStopAction(),
        actions->screenshotAction(),          actions->captureVideoAction(),
        actions->continuousRecordingAction(), actions->saveLastRecordingAction()};
    const QList<QAction *> entries = menu->actions();
    QCOMPARE(entries.size(), 8);
    QCOMPARE(entries.mid(0, 6), expected);
    QVERIFY(entries.at(6)->isSeparator());
    QCOMPARE(entries.at(7), actions->quitAction());

    menu->popup(QPoint(200, 200));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::qWait(100);
    QVERIFY(menu->grab().save(
        artefactPath(QStringLiteral("tst_mainwindow"), QStringLiteral("tray-menu.png"))));
    menu->hide();
}

void TestMainWindow::signOutAndInAgain()
{
    MainWindow *window = start(kSeedToken);
    QVERIFY(window->isSignedIn());
    const QPointer<QWidget> first = window->findChild<MainForm *>();
    QVERIFY(first);
    window->onLogout();
    QVERIFY(!first); // deleted
    QCOMPARE(FormFixture::pageStackOf(*window)->indexOf(first), -1);
    QVERIFY(!window->isSignedIn());
    QVERIFY(window->tray()->icon()->isVisible()); // kept at sign-out

    setAccessToken(Globals::instance().options()->accessToken(), kSeedToken);
    window->initAppFromApi();
    QTRY_VERIFY(window->isSignedIn());
    QVERIFY(window->findChild<MainForm *>());
    QVERIFY(window->findChild<MainForm *>() != first);
    QCOMPARE(FormFixture::pageStackOf(*window)->currentWidget(), window->findChild<MainForm *>());
}

MainForm *TestMainWindow::startTracking(MainWindow *window)
{
    const QString group = AppInitAPI::userGroup(QStringLiteral("ada@example.test"));
    SettingsWriter::shared().setValue(group + QStringLiteral("/agreeToScreenshot"), true);
    auto *form = window->findChild<MainForm *>();
    auto *tasks = form ? form->findChild<QListView *>(QStringLiteral("ticketsListView")) : nullptr;
    if (!tasks || !QTest::qWaitFor([tasks] { return tasks->model()->rowCount() > 4; }, 10000))
        return nullptr;
    const QRect card = tasks->visualRect(tasks->model()->index(3, 0));
    QTest::mouseClick(tasks->viewport(), Qt::LeftButton, {}, card.center());
    auto *bar = form->findChild<CurrentTaskBar *>();
    auto *button = bar->findChild<QPushButton *>(QStringLiteral("startStopButton"));
    if (!QTest::qWaitFor([bar, button] { return bar->currentTask() && button->isEnabled(); }))
        return nullptr;
    if (!ShownWindow::click(button).isEmpty())
        return nullptr;
    const bool started = QTest::qWaitFor(
        [this] { return receivedPaths().contains(QStringLiteral("POST /timers")); }, 10000);
    return started && window->isTimerRunning() ? form : nullptr;
}

void TestMainWindow::signOutDeliversTheStop_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::newRow("service up") << true;
    QTest::newRow("service down") << false;
}

// "Logout" on the settings page while the timer runs: the timer's stop goes
// out with the user's token before the session ends, so the service does
// not show the timer running on. When the service cannot be reached the
// sign-out does not wait for it, and the stop goes with the next sign-in.
void TestMainWindow::signOutDeliversTheStop()
{
    QFETCH(bool, reachable);
    auto scripts = qScopeGuard([this] { m_service.clearScripts(); });
    // The stops the service has taken so far.
    const auto stopsTaken = [this] {
        int taken = 0;
        for (const QJsonValue &value : m_service.requests()) {
            const QJsonObject request = value.toObject();
            taken += request.value("path").toString() == QLatin1String("/timers/change-dta-end")
                && request.value("status").toInt() == 200;
        }
        return taken;
    };
    MainWindow *window = start(kSeedToken);
    QVERIFY(window->isSignedIn());
    QVERIFY(startTracking(window));
    if (!reachable)
        QVERIFY(m_service.script(QJsonObject {{"path", "/timers*"}, {"drop", true}, {"times", 0}}));
    const int taken = stopsTaken();

    auto *avatar = window->findChild<ClickableLabel *>(QStringLiteral("avatarLabel"));
    SHOWN_CLICK(ShownWindow::click(avatar));
    auto *logout = window->findChild<QPushButton *>(QStringLiteral("logoutPushButton"));
    QVERIFY(logout);
    QTRY_VERIFY(logout->isVisible());
    SHOWN_CLICK(ShownWindow::scrollAndClick(logout));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isSignedIn(), 15000);
    QCOMPARE(FormFixture::pageStackOf(*window)->currentWidget(), window->findChild<LoginForm *>());
    QCOMPARE(stopsTaken() - taken, reachable ? 1 : 0);
    if (reachable)
        return;

    // Nothing was lost: the same user's next sign-in sends the stop.
    QVERIFY(m_service.clearScripts());
    setAccessToken(Globals::instance().options()->accessToken(), kSeedToken);
    window->initAppFromApi();
    QTRY_VERIFY(window->isSignedIn());
    QTRY_COMPARE_WITH_TIMEOUT(stopsTaken() - taken, 1, 10000);
}

void TestMainWindow::badgeCountsAndBlink()
{
    MainWindow *window = start(kSeedToken);
    QVERIFY(window->isSignedIn());
    // The sign-in asks the service for the unread count once: let that
    // answer arrive before the count is set here.
    const auto countAsked = [this] {
        for (const QJsonValue &request : m_service.requests())
            if (request.toObject().value("path").toString()
                == QLatin1String("/events/counts-by-project-unread"))
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(countAsked(), 10000);
    QTest::qWait(300);
    ManualClock &clock = m_clock;
    window->tray()->setClock(&clock);
    QSignalSpy blink(window, &MainWindow::requestTrayIconBlink);
    const qint64 plain = window->tray()->icon()->icon().cacheKey();

    window->setNotificationCount(5);
    QCOMPARE(blink.count(), 1);
    QCOMPARE(window->tray()->notificationCount(), 5);
    // The badge flips every 500 ms, in the tray's picture too, and stays
    // shown after 5 s.
    QVERIFY(!window->tray()->isBadgeShown());
    for (int flip = 1; flip < 10; ++flip) {
        clock.advance(500);
        const bool shown = flip % 2 == 1;
        QCOMPARE(window->tray()->isBadgeShown(), shown);
        const int pixels = badgePixels(window->tray()->icon()->icon());
        QVERIFY2(shown ? pixels > 100 : pixels == 0,
                 qPrintable(QStringLiteral("flip %1: %2").arg(flip).arg(pixels)));
    }
    clock.advance(500);
    QVERIFY(window->tray()->isBadgeShown());
    QVERIFY(!window->tray()->isBlinking());
    clock.advance(2000);
    QVERIFY(window->tray()->isBadgeShown());
    QVERIFY(window->tray()->icon()->icon().cacheKey() != plain);
    QVERIFY2(badgePixels(window->tray()->icon()->icon()) > 100,
             qPrintable(QString::number(badgePixels(window->tray()->icon()->icon()))));

    // Back to 0: the plain icon and the program icon.
    window->setNotificationCount(0);
    QCOMPARE(blink.count(), 2);
    clock.advance(5000);
    QVERIFY(window->tray()->isBadgeShown());
    QCOMPARE(badgePixels(window->tray()->icon()->icon()), 0);
}

void TestMainWindow::titleAndTooltip()
{
    const QString product = QStringLiteral("Tavo ") + Globals::appVersion();
    MainWindow *window = start(QString());
    QCOMPARE(window->windowTitle(), product);

    setAccessToken(Globals::instance().options()->accessToken(), kSeedToken);
    window->initAppFromApi();
    QTRY_VERIFY(window->isSignedIn());
    window->updateTitle();
    QCOMPARE(window->windowTitle(), product + QStringLiteral(". User: Ada Example"));
    const QString tooltip = window->tray()->icon()->toolTip();
    QVERIFY2(tooltip.startsWith(product + QStringLiteral(". User: Ada Example. Worked today: ")),
             qPrintable(tooltip));
    QVERIFY(tooltip.contains(QStringLiteral(". Month: ")));

    window->onLogout();
    QCOMPARE(window->windowTitle(), product);
    QCOMPARE(window->tray()->icon()->toolTip(), tooltip); // keeps its last text
}

QStringList TestMainWindow::receivedPaths()
{
    QStringList paths;
    for (const QJsonValue &request : m_service.requests())
        paths << request.toObject().value("method").toString() + QLatin1Char(' ')
                + request.toObject().value("path").toString();
    return paths;
}

// Signed in with the socket up: the form shows the projects and the first
// project's tasks; a click on a task card hands it to the current-task bar,
// whose button starts the timer (after the screenshot consent) and stops it,
// and the service hears both.
void TestMainWindow::mainRoad()
{
    QVERIFY(Service::setSocketBaseUrl(m_service.socketUrl()));
    const QString group = AppInitAPI::userGroup(QStringLiteral("ada@example.test"));
    SettingsWriter::shared().remove(group + QStringLiteral("/agreeToScreenshot"));
    LogCapture log;
    MainWindow *window = start(kSeedToken);
    QVERIFY(window->isSignedIn());
    auto *form = qobject_cast<MainForm *>(window->findChild<MainForm *>());
    QVERIFY(form);
    QCOMPARE(FormFixture::pageStackOf(*window)->currentWidget(), form);

    // The first project after "All projects" is chosen and its tasks come.
    QTRY_VERIFY_WITH_TIMEOUT(Globals::instance().socketIO()->isConnected(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Globals::instance().projects()->currentId(), 201, 10000);
    // The one start-up reply reached the form once.
    QCOMPARE(log.count(QStringLiteral("MainForm: appInitAPI finished")), 1);
    auto *tasks = form->findChild<QListView *>(QStringLiteral("ticketsListView"));
    QVERIFY(tasks);
    QTRY_VERIFY_WITH_TIMEOUT(tasks->model()->rowCount() > 4, 10000);
    QTRY_VERIFY(receivedPaths().contains(QStringLiteral("GET /issues")));
    QTest::qWait(300);
    QVERIFY(window->grab().save(
        artefactPath(QStringLiteral("tst_mainwindow"), QStringLiteral("main-form.png"))));

    // A click on the first card opens the task for the bar.
    const QModelIndex firstCard = tasks->model()->index(3, 0);
    const QRect card = tasks->visualRect(firstCard);
    QVERIFY2(card.height() > 20, qPrintable(QString::number(card.height())));
    QTest::mouseClick(tasks->viewport(), Qt::LeftButton, {}, card.center());
    CurrentTaskBar *bar = form->findChild<CurrentTaskBar *>();
    QTRY_VERIFY(bar->currentTask());
    QCOMPARE(bar->currentTask()->ticketId(),
             firstCard.data(TicketsModel::TicketRole).value<Ticket *>()->id());

    // Start: the consent comes first, then the engine runs.
    auto *button = bar->findChild<QPushButton *>(QStringLiteral("startStopButton"));
    QVERIFY(button);
    QTRY_VERIFY(button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    auto *consent = qobject_cast<ScreenshotAgreementForm *>(
        FormFixture::pageStackOf(*window)->currentWidget());
    QVERIFY(consent);
    SHOWN_CLICK(ShownWindow::click(consent->findChild<QWidget *>(QStringLiteral("agreeButton"))));
    QTRY_VERIFY(window->isTimerRunning());
    QCOMPARE(FormFixture::pageStackOf(*window)->currentWidget(), form);
    QTRY_VERIFY_WITH_TIMEOUT(receivedPaths().contains(QStringLiteral("POST /timers")), 10000);
    QCOMPARE(button->text(), QStringLiteral("Stop working"));
    QVERIFY(Globals::instance().actions()->startStopAction()->text().startsWith(
        QStringLiteral("Stop tracking")));
    QVERIFY(window->grab().save(
        artefactPath(QStringLiteral("tst_mainwindow"), QStringLiteral("main-form-tracking.png"))));

    // Stop through the same button.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!window->isTimerRunning());
    QTRY_VERIFY_WITH_TIMEOUT(receivedPaths().filter(QRegularExpression("^PUT /timers/")).size() > 0,
                             10000);
    QCOMPARE(button->text(), QStringLiteral("Start working"));
}

// The main window leaves a capture window behind it, hidden, whose tools
// report to the settings.
void TestMainWindow::captureWindowWired()
{
    start(QString());
    Globals &hub = Globals::instance();
    CaptureFrame *frame = hub.captureFrame();
    QVERIFY(frame->isHidden());
    const QColor before = hub.settings()->rectangleColor();
    const QColor chosen = before == QColor("#12ab34") ? QColor("#34ab12") : QColor("#12ab34");
    emit frame->rectangleColorChanged(chosen);
    QCOMPARE(hub.settings()->rectangleColor(), chosen);
    hub.settings()->setRectangleColor(before);
}

// Signs in, waits for project 201's task list with the task creator over it
// and clicks into the creator's subject.
void TestMainWindow::openTaskCreator(TaskCreator &open)
{
    QVERIFY(Service::setSocketBaseUrl(m_service.socketUrl()));
    open.window = start(kSeedToken);
    QVERIFY(open.window->isSignedIn());
    open.form = qobject_cast<MainForm *>(open.window->findChild<MainForm *>());
    QVERIFY(open.form);
    QTRY_VERIFY_WITH_TIMEOUT(Globals::instance().socketIO()->isConnected(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Globals::instance().projects()->currentId(), 201, 10000);
    open.creator = Globals::instance().ticketCreator();
    QVERIFY(open.creator);
    QTRY_VERIFY_WITH_TIMEOUT(open.creator->isVisible(), 10000);
    open.subject = open.creator->findChild<QLineEdit *>(QStringLiteral("ticketCreatorSubject"));
    QVERIFY(open.subject);
    QTest::mouseClick(open.subject, Qt::LeftButton);
}

// The task creator's tag button, over the signed-in window's task list,
// opens the form's tag manager through the window.
void TestMainWindow::taskCreatorOpensTheTagManager()
{
    TaskCreator open;
    openTaskCreator(open);
    if (QTest::currentTestFailed())
        return;
    auto *manage
        = open.creator->findChild<ClickableLabel *>(QStringLiteral("ticketCreatorManageTags"));
    QVERIFY(manage);
    QTRY_VERIFY(manage->isVisible());
    QTest::mouseClick(manage, Qt::LeftButton);
    auto *pages = open.form->findChild<QStackedWidget *>(QStringLiteral("ticketsStackedWidget"));
    QTRY_COMPARE(pages->currentWidget()->objectName(), QStringLiteral("manageCategoriesPage"));
}

// A tag made from the creator's subject in the signed-in window has the
// window ask for the tags again.
void TestMainWindow::taskCreatorTagListsTheTagsAgain()
{
    TaskCreator open;
    openTaskCreator(open);
    if (QTest::currentTestFailed())
        return;
    QTest::keyClicks(open.subject, QStringLiteral("Release notes"));
    auto *add = open.creator->findChild<ClickableLabel *>(QStringLiteral("ticketCreatorAddTag"));
    QVERIFY(add);
    QTRY_VERIFY(add->isVisible());
    QSignalSpy listAgain(open.window, &MainWindow::updateCategory);
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(listAgain.count(), 1, 10000);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
