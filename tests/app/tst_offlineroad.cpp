// The built tavo on a bad network and after a bad end, against the fake
// service: a slow start, then the program killed (SIGKILL) while its timer
// runs and started again in the same profile. What it tracked reaches the service once, and
// the timer it left running is stopped at the last moment it was known to
// run.
#include "fakeservice.h"
#include "mainroad.h"
#include "tavoprocess.h"
#include "testneeds.h"

#include <QFile>
#include <QJsonObject>
#include <QTest>

#include <csignal>

namespace {

const QString kTest = QStringLiteral("tst_offlineroad");

} // namespace

class TestOfflineRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void killedWhileTracking();

private:
    FakeService m_service;
    TavoProcess m_tavo;
};

void TestOfflineRoad::initTestCase()
{
    TAVO_NEED(!qEnvironmentVariableIsEmpty("DISPLAY") && QFile::exists("/usr/bin/xdotool"),
              "a display and xdotool");
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    // No screenshot within the test's few minutes.
    QVERIFY(MainRoad::seed(m_service, 3600));
}

void TestOfflineRoad::cleanup()
{
    m_tavo.keepLog(kTest);
    m_tavo.stop();
}

void TestOfflineRoad::killedWhileTracking()
{
    QVERIFY2(m_tavo.start(QStringLiteral(TAVO_PROGRAM), m_service.baseUrl(), m_service.socketUrl(),
                          m_service.caFile()),
             qPrintable(m_tavo.errorString()));
    RoadWindow road;
    QVERIFY2(road.signIn(m_tavo, kTest), qPrintable(road.errorString()));
    QVector<QRect> cards;
    QVERIFY2(road.waitForCards(3, "1-main-form.png", &cards), qPrintable(road.errorString()));
    QVERIFY2(road.pickTask(cards.first(), "2-task-picked.png"), qPrintable(road.errorString()));
    // A slow service: the start is answered only after longer than a request
    // usually may go without progress, yet the service takes it once.
    QVERIFY(m_service.script(
        QJsonObject {{"method", "POST"}, {"path", "/timers"}, {"pass", true}, {"delayMs", 12000}}));
    QVERIFY2(road.startWithConsent("3-consent.png", "4-running.png"),
             qPrintable(road.errorString()));

    const QJsonArray starts = MainRoad::waitForTimerLog(m_service, "start", 1, 30000);
    QCOMPARE(starts.size(), 1);
    const int timerId = starts.first().toObject().value("id_timer").toInt();
    const QJsonArray minutes = MainRoad::waitForTimerLog(m_service, "activity", 1, 90000);
    QCOMPARE(minutes.size(), 1);
    const QString lastMinute
        = minutes.first().toObject().value("body").toObject().value("dta").toString();

    // A bad end: no stop, nothing saved on the way out.
    const qint64 main = m_tavo.mainPid();
    QVERIFY(main > 0);
    QCOMPARE(::kill(pid_t(main), SIGKILL), 0);
    m_tavo.stop(); // waits for the launcher, which ends with its main process
    QVERIFY(m_service.settleClients(10000));
    QVERIFY(MainRoad::timerLog(m_service, "stop").isEmpty());

    // Started again, it signs in by itself and stops the timer it left
    // running at its last minute; nothing is sent twice.
    QVERIFY2(m_tavo.restart(), qPrintable(m_tavo.errorString()));
    const QJsonArray stops = MainRoad::waitForTimerLog(m_service, "stop", 1, 60000);
    QCOMPARE(stops.size(), 1);
    const QJsonObject stop = stops.first().toObject();
    QCOMPARE(stop.value("id_timer").toInt(), timerId);
    QCOMPARE(stop.value("body").toObject().value("dta_end").toString(), lastMinute);
    QVERIFY2(m_tavo.waitForLog("its stop is stored for"), "see artefacts/tst_offlineroad/logs.txt");
    QCOMPARE(MainRoad::timerLog(m_service, "start").size(), 1);
    QCOMPARE(MainRoad::timerLog(m_service, "activity").size(), 1);

    // The bar is idle: no timer runs after the restart.
    RoadWindow again;
    QVERIFY2(again.find(m_tavo, kTest), qPrintable(again.errorString()));
    QVERIFY(again.lookUntil("5-after-restart.png", [](const QImage &picture) {
        return (picture.pixel(picture.width() / 2, 1) & RGB_MASK)
            != (RoadWindow::RunningBar & RGB_MASK);
    }));
}

QTEST_MAIN(TestOfflineRoad)
#include "tst_offlineroad.moc"
