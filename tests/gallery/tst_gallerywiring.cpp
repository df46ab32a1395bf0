#include "api/accesstokenstore.h"
#include "api/serviceconstants.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/settings.h"
#include "gallery/screenshotsvideoform.h"
#include "mainwindow/mainwindow.h"
#include "widgets/uimetrics.h"

#include "servicecall.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace servicecall;

// How the main window drives the gallery window.
class TestGalleryWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hotKeyShowsAndSignOutClears();
    void signOutDropsALateList();

private:
    FakeService m_service;
};

void TestGalleryWiring::initTestCase()
{
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    buildUiMetrics(100);
    QVERIFY(Service::setSocketBaseUrl(unreachableUrl()));
}

void TestGalleryWiring::hotKeyShowsAndSignOutClears()
{
    setAccessToken(Globals::instance().options()->accessToken(), kSeedToken);
    auto window = std::make_unique<MainWindow>();
    window->show();
    window->initAppFromApi();
    QVERIFY(QTest::qWaitFor([&] { return window->isSignedIn(); }, 15000));
    QVERIFY(!window->findChild<ScreenshotsVideoForm *>());

    GlobalHotKey *hotKey = Globals::instance().settings()->screenshotsManagerHotKey();
    QVERIFY(hotKey);
    emit hotKey->activated();
    ScreenshotsVideoForm *gallery = window->findChild<ScreenshotsVideoForm *>();
    QVERIFY(gallery);
    QVERIFY(gallery->isVisible());
    QCOMPARE(gallery->windowTitle(), QStringLiteral("My Screenshots and Videos"));
    QVERIFY(gallery->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(gallery->parentWidget(), window.get());
    QSignalSpy loaded(gallery, &ScreenshotsVideoForm::loaded);
    QVERIFY(loaded.wait(15000));
    QVERIFY(!gallery->items().isEmpty());

    // Again: hidden, reloaded, shown; the same window.
    emit hotKey->activated();
    QCOMPARE(window->findChild<ScreenshotsVideoForm *>(), gallery);
    QVERIFY(gallery->isVisible());
    QVERIFY(loaded.wait(15000));

    window->onLogout();
    QVERIFY(!gallery->isVisible());
    QVERIFY(gallery->tiles().isEmpty());
    removeAccessToken();
}

// A list that arrives after the sign-out fills nothing: the next user
// would see the last one's screenshots.
void TestGalleryWiring::signOutDropsALateList()
{
    setAccessToken(Globals::instance().options()->accessToken(), kSeedToken);
    auto window = std::make_unique<MainWindow>();
    window->show();
    window->initAppFromApi();
    QVERIFY(QTest::qWaitFor([&] { return window->isSignedIn(); }, 15000));
    emit Globals::instance().settings()->screenshotsManagerHotKey()->activated();
    ScreenshotsVideoForm *gallery = window->findChild<ScreenshotsVideoForm *>();
    QVERIFY(gallery);
    QSignalSpy loaded(gallery, &ScreenshotsVideoForm::loaded);
    window->onLogout();
    QVERIFY(!loaded.wait(3000));
    QVERIFY(gallery->tiles().isEmpty());
    QVERIFY(gallery->items().isEmpty());
    removeAccessToken();
}

QTEST_MAIN(TestGalleryWiring)
#include "tst_gallerywiring.moc"
