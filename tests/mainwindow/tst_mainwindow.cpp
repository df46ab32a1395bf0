#include "api/accesstokenstore.h"
#include "api/socketio.h"
#include "artefacts.h"
#include "core/globalactions.h"
#include "entities/requests/appinitapi.h"
#include "logcapture.h"
#include "mainwindow/loginform.h"
#include "mainwindow/mainwindow.h"
#include "tracking/screenshotagreementform.h"
#include "servicecall.h"
#include "widgets/uimetrics.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QSystemTrayIcon>

#include <memory>

using namespace servicecall;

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
    void hiddenStartStaysHidden();
    void screenshotConsent();
    void equalCountDoesNothing();
    void watchdogReshowsTrayIcon();
    void trayMenu();

private:
    // A window started the way start-up does it, with token as the stored
    // token; waits until it has decided.
    MainWindow *start(const QString &token);
    FakeService m_service;
    std::unique_ptr<MainWindow> m_window;
};

void TestMainWindow::initTestCase()
{
    // The tray host of the test command may still be taking the tray over
    // when the first tests start.
    const bool tray = QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000);
    if (!tray) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("no tray host on the display");
        QSKIP("no tray host on the display (scripts/test starts one)");
    }
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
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
    m_window->initAppFromApi();
    MainWindow *window = m_window.get();
    const bool decided = QTest::qWaitFor([window] {
        return window->isSignedIn()
            || window->pageStack()->currentWidget() == window->loginForm();
    }, 15000);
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
    QTest::newRow("network down")
        << kSeedToken << QByteArray() << true << true << true
        << QStringList {"MainWindow: appInitAPI finished with error",
                        "MainWindow::onAuthorized offline"}
        << QStringList {"m_appInitApi error"};
    QTest::newRow("500") << kSeedToken
                         << QByteArray(R"({"path":"/auth/init","status":500,"json":{}})") << false
                         << true << true
                         << QStringList {"MainWindow: appInitAPI finished with error",
                                         "MainWindow::onAuthorized offline"}
                         << QStringList {"m_appInitApi error"};
    QTest::newRow("403") << kSeedToken
                         << QByteArray(R"({"path":"/auth/init","status":403,
                                          "json":{"name":"Forbidden","message":"Blocked"}})")
                         << false << false << true
                         << QStringList {"m_appInitApi error 403 Blocked"}
                         << QStringList {"onAuthorized"};
}

void TestMainWindow::signInDecision()
{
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
    if (signedIn) {
        QVERIFY(window->pageStack()->currentWidget() != window->loginForm());
        QVERIFY(window->trayIcon()->isVisible());
        QCOMPARE(window->minimumSize(), mainWindowSize);
    } else {
        QCOMPARE(window->pageStack()->currentWidget(), window->loginForm());
        // The fixed sign-in size, centred on the screen.
        const QSize size(scaledPx(735), scaledPx(520));
        QCOMPARE(window->size(), size);
        QCOMPARE(window->minimumSize(), size);
        QCOMPARE(window->maximumSize(), size);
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

void TestMainWindow::refusedTokenSignsOutOnce()
{
    MainWindow *window = start(kSeedToken);
    QVERIFY(window->isSignedIn());

    // The service stops taking the token: three requests are refused at once.
    QVERIFY(m_service.script(QJsonDocument::fromJson(
        R"({"path":"/auth/init","status":401,"times":3,"json":{"message":"Expired"}})").object()));
    LogCapture log;
    std::vector<std::unique_ptr<AppInitAPI>> calls;
    for (int i = 0; i < 3; ++i) {
        calls.push_back(std::make_unique<AppInitAPI>());
        calls.back()->enqueue();
    }
    QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("BaseAPI: authetication error")) == 3,
                             10000);
    QTRY_VERIFY(!window->isSignedIn());
    QTest::qWait(200);
    QCOMPARE(log.count(QStringLiteral("MainWindow::onLogout")), 1);
    QCOMPARE(window->pageStack()->currentWidget(), window->loginForm());
    QVERIFY(loadAccessToken().isEmpty());
    QVERIFY(!window->socket()->isConnected());
}

void TestMainWindow::hiddenStartStaysHidden()
{
    setAccessToken(Globals::instance().options()->accessToken(), kSeedToken);
    m_window = std::make_unique<MainWindow>();
    m_window->initAppFromApi(); // never shown: a hidden start
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isSignedIn(), 15000);
    QVERIFY(m_window->trayIcon()->isVisible());
    QTest::qWait(100);
    QVERIFY(!m_window->isVisible());
    m_window->onRaiseMainWindow();
    QVERIFY(m_window->isVisible());
}

void TestMainWindow::screenshotConsent()
{
    MainWindow *window = start(kSeedToken);
    QVERIFY(window->isSignedIn());
    QAction *startStop = Globals::instance().actions()->startStopAction();
    startStop->setEnabled(true);
    QSignalSpy triggered(startStop, &QAction::triggered);
    const QString group = AppInitAPI::userGroup(QStringLiteral("ada@example.test"));

    // No: nothing starts, nothing is stored.
    window->showScreenshotAgreement();
    auto *page = qobject_cast<ScreenshotAgreementForm *>(window->pageStack()->currentWidget());
    QVERIFY(page);
    emit page->noAgree();
    QCOMPARE(triggered.count(), 0);
    QVERIFY(!QSettings().value(group + QStringLiteral("/agreeToScreenshot")).toBool());

    // Yes: stored under the user's group, and the start asked for goes ahead once.
    window->showScreenshotAgreement();
    QCOMPARE(window->pageStack()->currentWidget(), page);
    emit page->agree();
    QCOMPARE(triggered.count(), 1);
    QVERIFY(QSettings().value(group + QStringLiteral("/agreeToScreenshot")).toBool());
}

void TestMainWindow::equalCountDoesNothing()
{
    MainWindow *window = start(kSeedToken);
    QSignalSpy blink(window, &MainWindow::requestTrayIconBlink);
    window->setNotificationCount(0);
    QCOMPARE(blink.count(), 0);

    // Signed out: a change still blinks, the icon keeps its picture.
    window->onLogout();
    const qint64 before = window->trayIcon()->icon().cacheKey();
    window->setNotificationCount(4);
    QCOMPARE(blink.count(), 1);
    QTest::qWait(1200);
    QCOMPARE(window->trayIcon()->icon().cacheKey(), before);
}

void TestMainWindow::watchdogReshowsTrayIcon()
{
    MainWindow *window = start(kSeedToken);
    QVERIFY(window->trayIcon()->isVisible());
    LogCapture log;
    window->trayIcon()->hide();
    QTRY_VERIFY_WITH_TIMEOUT(window->trayIcon()->isVisible(), 3000);
    QVERIFY(log.contains(QStringLiteral("detected tray icon missing")));
    // One watchdog, also after signing in again.
    window->onLogout();
    setAccessToken(Globals::instance().options()->accessToken(), kSeedToken);
    window->initAppFromApi();
    QTRY_VERIFY(window->isSignedIn());
    log.clear();
    window->trayIcon()->hide();
    QTRY_VERIFY_WITH_TIMEOUT(window->trayIcon()->isVisible(), 3000);
    QTest::qWait(100);
    QCOMPARE(log.count(QStringLiteral("detected tray icon missing")), 1);
}

void TestMainWindow::trayMenu()
{
    MainWindow *window = start(kSeedToken);
    QMenu *menu = window->trayMenu();
    QCOMPARE(window->trayIcon()->contextMenu(), menu);
    GlobalActions *actions = Globals::instance().actions();
    const QList<QAction *> expected {actions->showMainWindowAction(),
                                     actions->startStopAction(),
                                     actions->screenshotAction(),
                                     actions->captureVideoAction(),
                                     actions->continuousRecordingAction(),
                                     actions->saveLastRecordingAction()};
    const QList<QAction *> entries = menu->actions();
    QCOMPARE(entries.size(), 8);
    QCOMPARE(entries.mid(0, 6), expected);
    QVERIFY(entries.at(6)->isSeparator());
    QCOMPARE(entries.at(7), actions->quitAction());

    menu->popup(QPoint(200, 200));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::qWait(100);
    QVERIFY(menu->grab().save(artefactPath(QStringLiteral("tst_mainwindow"),
                                           QStringLiteral("tray-menu.png"))));
    menu->hide();
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
