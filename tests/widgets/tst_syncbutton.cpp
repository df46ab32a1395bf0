#include "../api/testrequests.h"
#include "widgetfixtures.h"

#include "api/serviceconstants.h"
#include "comments/syncbutton.h"
#include "core/globals.h"
#include "core/options.h"
#include "fakeservice.h"
#include "widgets/uimetrics.h"

#include <QAbstractEventDispatcher>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>

#include <map>
#include <memory>

using namespace WidgetFixtures;

namespace {

// An object whose work the button watches.
class Worker : public QObject
{
    Q_OBJECT

signals:
    void began();
    void ended();
};

bool hasTimers(QObject *object)
{
    return !QAbstractEventDispatcher::instance()->registeredTimers(object).isEmpty();
}

} // namespace

class TestSyncButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void idle();
    void lifecycle_data();
    void lifecycle();
    void turns();
    void watchesRequests_data();
    void watchesRequests();

private:
    FakeService m_service;
};

void TestSyncButton::initTestCase()
{
    baseFontPixelSize = 15;
    buildUiMetrics(100);
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    QVERIFY(Service::setApiBaseUrl(m_service.baseUrl()));
    Globals::instance().options()->accessToken() = QStringLiteral("tok-123");
}

void TestSyncButton::idle()
{
    SyncButton button;
    QCOMPARE(button.minimumSize(), QSize(26, 26));
    QVERIFY(!button.isAnimating());
    QVERIFY(button.isEnabled());
    QVERIFY(!hasTimers(&button));
    // The idle picture: the two arrows centred in 26 x 26.
    const QPixmap idle = button.pixmap();
    QCOMPARE(idle.size(), QSize(26, 26));
    const QImage image = idle.toImage();
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    int ink = 0;
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 26; ++x)
            ink += image.pixelColor(x, y).alpha() > 128;
    QVERIFY2(ink > 40, qPrintable(QString::number(ink)));
    // The hover picture puts it on a disc of the hover colour.
    QCOMPARE(button.hoverPixmap().toImage().pixelColor(13, 1), hoverColor);

    button.setEnabledState(false);
    QVERIFY(!button.isEnabled());
    button.setEnabledState(true);
    QVERIFY(button.isEnabled());
}

void TestSyncButton::lifecycle_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("started");
    QTest::addColumn<int>("finished");
    QTest::addColumn<bool>("animating");
    QTest::addColumn<bool>("enabled");

    // a+ / a-: work of a begins / ends; wait<ms>; kill-a deletes a; exit and
    // stop call the slots directly; state0 / state1 set the enabled state.
    QTest::newRow("one piece of work") << "a+ a- wait150" << 1 << 1 << false << true;
    QTest::newRow("still turning within 100 ms") << "a+ a- wait40" << 1 << 0 << true << false;
    QTest::newRow("two in a row") << "a+ b+ a- wait150" << 1 << 0 << true << false;
    QTest::newRow("two in a row, both end")
        << "a+ b+ a- wait150 b- wait150" << 1 << 1 << false << true;
    QTest::newRow("restart within 100 ms") << "a+ a- wait50 b+ wait100" << 2 << 0 << true << false;
    QTest::newRow("restart within 100 ms, ends")
        << "a+ a- wait50 b+ wait100 b- wait150" << 2 << 1 << false << true;
    QTest::newRow("same sender twice") << "a+ a+ a- wait150" << 1 << 1 << false << true;
    QTest::newRow("exit without start") << "exit wait150" << 0 << 1 << false << true;
    QTest::newRow("end of an unknown sender") << "a+ b- wait150" << 1 << 0 << true << false;
    QTest::newRow("stop at once") << "a+ b+ stop" << 1 << 1 << false << true;
    QTest::newRow("disabled while turning stays disabled")
        << "a+ state0 a- wait150" << 1 << 1 << false << false;
    QTest::newRow("enabled while turning waits for the stop")
        << "state0 a+ state1 wait40" << 1 << 0 << true << false;
    QTest::newRow("enabled while turning, stops")
        << "state0 a+ state1 a- wait150" << 1 << 1 << false << true;
    QTest::newRow("destroyed sender ends its work")
        << "a+ kill-a wait150" << 1 << 1 << false << true;
    QTest::newRow("destroyed sender, another runs")
        << "a+ b+ kill-a wait150" << 1 << 0 << true << false;
    QTest::newRow("destroyed after its end: one finish")
        << "a+ a- wait150 kill-a wait150" << 1 << 1 << false << true;
}

void TestSyncButton::lifecycle()
{
    QFETCH(QString, script);
    QFETCH(int, started);
    QFETCH(int, finished);
    QFETCH(bool, animating);
    QFETCH(bool, enabled);

    SyncButton button;
    std::map<QChar, std::unique_ptr<Worker>> workers;
    for (QChar name : {QChar('a'), QChar('b')}) {
        workers[name] = std::make_unique<Worker>();
        connect(workers[name].get(), &Worker::began, &button, &SyncButton::enterAnimation);
        connect(workers[name].get(), &Worker::ended, &button, &SyncButton::exitAnimation);
    }
    QSignalSpy startedSpy(&button, &SyncButton::started);
    QSignalSpy finishedSpy(&button, &SyncButton::finished);
    // While started() is delivered the button already turns and is disabled.
    connect(&button, &SyncButton::started, [&] {
        QVERIFY(button.isAnimating());
        QVERIFY(!button.isEnabled());
    });
    connect(&button, &SyncButton::finished, [&] { QVERIFY(!button.isAnimating()); });

    for (const QString &word : script.split(' ')) {
        if (word.startsWith("wait"))
            QTest::qWait(word.mid(4).toInt());
        else if (word.startsWith("kill-"))
            workers[word.at(5)].reset();
        else if (word == "exit")
            button.exitAnimation();
        else if (word == "stop")
            button.stopAnimation();
        else if (word == "state0" || word == "state1")
            button.setEnabledState(word == "state1");
        else if (word.endsWith('+'))
            emit workers[word.at(0)]->began();
        else
            emit workers[word.at(0)]->ended();
    }
    QCOMPARE(startedSpy.count(), started);
    QCOMPARE(finishedSpy.count(), finished);
    QCOMPARE(button.isAnimating(), animating);
    QCOMPARE(button.isEnabled(), enabled);
    // No timer of the button runs while it is idle.
    QCOMPARE(hasTimers(&button), animating);
}

void TestSyncButton::turns()
{
    SyncButton button;
    button.resize(51, 51);
    const qint64 idleKey = button.pixmap().cacheKey();
    Worker worker;
    connect(&worker, &Worker::began, &button, &SyncButton::enterAnimation);
    connect(&worker, &Worker::ended, &button, &SyncButton::exitAnimation);
    emit worker.began();
    // The idle picture stays until the first step.
    QCOMPARE(button.pixmap().cacheKey(), idleKey);
    QVERIFY(QTest::qWaitFor([&] { return button.angle() >= 36; }, 2000));
    QVERIFY(button.pixmap().cacheKey() != idleKey);
    QCOMPARE(button.pixmap().size(), QSize(26, 26));
    QCOMPARE(button.angle() % 18, 0);
    // A full turn wraps to 0.
    QVERIFY(QTest::qWaitFor([&] { return button.angle() == 0; }, 3000));
    emit worker.ended();
    QVERIFY(QTest::qWaitFor([&] { return !button.isAnimating(); }, 1000));
    const int angle = button.angle();
    QTest::qWait(3 * SyncButton::StepMs);
    QCOMPARE(button.angle(), angle);
}

void TestSyncButton::watchesRequests_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("destroy");
    QTest::newRow("finished") << QByteArray(R"({"path":"/test/sync","json":[],"delayMs":300})")
                              << false;
    QTest::newRow("error") << QByteArray(R"({"path":"/test/sync","status":500,"json":{},)"
                                         R"("delayMs":300})")
                           << false;
    QTest::newRow("401") << QByteArray(R"({"path":"/test/sync","status":401,)"
                                       R"("json":{"name":"Unauthorized"},"delayMs":300})")
                         << false;
    QTest::newRow("destroyed sender")
        << QByteArray(R"({"path":"/test/sync","json":[],"delayMs":5000})") << true;
}

void TestSyncButton::watchesRequests()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, destroy);

    QVERIFY(m_service.script(QJsonDocument::fromJson(reply).object()));
    SyncButton button;
    QPointer<TestGet> request = new TestGet(QStringLiteral("test/sync"));
    button.connectApi(request);
    QSignalSpy startedSpy(&button, &SyncButton::started);
    QSignalSpy finishedSpy(&button, &SyncButton::finished);

    QVERIFY(request->enqueue());
    QCOMPARE(startedSpy.count(), 1);
    QVERIFY(button.isAnimating());
    QVERIFY(!button.isEnabled());
    QCOMPARE(button.runningCount(), 1);
    if (destroy) {
        QTest::qWait(100);
        delete request;
    }
    QVERIFY(QTest::qWaitFor([&] { return finishedSpy.count() == 1; }, 4000));
    QVERIFY(!button.isAnimating());
    QVERIFY(button.isEnabled());
    QCOMPARE(button.runningCount(), 0);
    QVERIFY(!hasTimers(&button));
    QTest::qWait(200);
    QCOMPARE(finishedSpy.count(), 1);
    QCOMPARE(startedSpy.count(), 1);
    delete request;
}

QTEST_MAIN(TestSyncButton)
#include "tst_syncbutton.moc"
