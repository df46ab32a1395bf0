// The action queue with a service that keeps refusing a row for a reason
// that is not about the access (400, 409, 422, ...), and with a start whose
// reply cannot be read although the service may have made its timer.

#include "queuefixture.h"

#include "entities/cachestorage.h"
#include "logcapture.h"
#include "tracking/actionqueue.h"
#include "tracking/sentstarts.h"
#include "tracking/timer.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace QueueFixture;

namespace {

const QString kMinutePath = QStringLiteral("/timers-activity-input/create");

struct SetAside
{
    qint64 id;
    qint64 startId;
    int type;
    int status;
    QByteArray reply;
};

QList<SetAside> setAside()
{
    QList<SetAside> result;
    QSqlQuery query(CacheStorage::instance().database());
    query.exec(QStringLiteral("SELECT id, id_start_action, type, status, reply"
                              " FROM refused_actions ORDER BY id"));
    while (query.next())
        result.append({query.value(0).toLongLong(), query.value(1).toLongLong(),
                       query.value(2).toInt(), query.value(3).toInt(),
                       query.value(4).toByteArray()});
    return result;
}

QList<int> typesSetAside()
{
    QList<int> types;
    for (const SetAside &row : setAside())
        types << row.type;
    return types;
}

QJsonObject refusing(const QString &method, const QString &path, int status, int times)
{
    return {{"method", method},
            {"path", path},
            {"status", status},
            {"times", times},
            {"json", QJsonObject {{"name", "Unprocessable"}, {"message", "not this one"}}}};
}

} // namespace

class TestActionQueueRefusals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keptRefusals_data();
    void keptRefusals();
    void rowsAfterASetAsideStartFollowIt();
    void streakOutlivesTheQueue();
    void unreadStartIsLookedFor_data();
    void unreadStartIsLookedFor();
    void startInFlightAtTheEndIsFoundLater();
    void earlierMarksTableGetsTheTime();

private:
    void newQueue();
    // A start, two minutes and a stop.
    void storeTimer(int startSeconds);

    FakeService m_service;
    std::unique_ptr<ActionQueue> m_queue;
    Timer m_timer;
    QDateTime m_now;
    int m_stepSeconds = 0;
};

void TestActionQueueRefusals::initTestCase()
{
    setUpProcess();
    QVERIFY(CacheStorage::instance().isOpen());
}

void TestActionQueueRefusals::init()
{
    QVERIFY2(useNewSession(m_service), qPrintable(m_service.errorString()));
    clearTable();
    QSqlQuery query(CacheStorage::instance().database());
    query.exec(QStringLiteral("DELETE FROM refused_actions"));
    query.exec(QStringLiteral("DELETE FROM action_refusal"));
    query.exec(QStringLiteral("DELETE FROM sent_starts"));
    m_now = kBase;
    m_stepSeconds = 0;
    newQueue();
}

void TestActionQueueRefusals::cleanup()
{
    m_queue.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestActionQueueRefusals::newQueue()
{
    m_queue = std::make_unique<ActionQueue>();
    m_queue->setRetryDelayMs(20);
    // Each look at the clock is m_stepSeconds later than the one before.
    m_queue->setClock([this] {
        m_now = m_now.addSecs(m_stepSeconds);
        return m_now;
    });
}

void TestActionQueueRefusals::storeTimer(int startSeconds)
{
    fillTimer(m_timer, startSeconds);
    m_queue->createTimer(m_timer);
    minute(*m_queue, startSeconds + 60, 1);
    minute(*m_queue, startSeconds + 120, 2);
    m_timer.setDtaEnd(kBase.addSecs(startSeconds + 150));
    m_queue->stopTimer(m_timer);
}

void TestActionQueueRefusals::keptRefusals_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<int>("stepSeconds");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QList<int>>("setAsideTypes");
    QTest::addColumn<QStringList>("delivered");

    const QStringList whole {"start:812", "activity:812", "activity:812", "stop:812"};
    // Five refusals 100 s apart span 400 s: the fifth sets a minute aside,
    // each of the two in turn.
    QTest::newRow("minutes 422, five over minutes")
        << refusing("POST", kMinutePath, 422, 0) << 100 << 10 << QList<int> {4, 4}
        << QStringList {"start:812", "stop:812"};
    // Five refusals within a few seconds are not yet enough.
    QTest::newRow("minute 422, six in a minute, then taken")
        << refusing("POST", kMinutePath, 422, 6) << 10 << 8 << QList<int>() << whole;
    // Four refusals over a long time are not enough either.
    QTest::newRow("minute 400, four over hours, then taken")
        << refusing("POST", kMinutePath, 400, 4) << 3600 << 6 << QList<int>() << whole;
    QTest::newRow("stop 409") << refusing("PUT", "/timers/change-dta-end", 409, 0) << 100 << 5
                              << QList<int> {2}
                              << QStringList {"start:812", "activity:812", "activity:812"};
    // A start goes with every row of its timer; nothing is sent of them.
    QTest::newRow("start 400") << refusing("POST", "/timers", 400, 0) << 100 << 5
                               << QList<int> {1, 4, 4, 2} << QStringList();
}

void TestActionQueueRefusals::keptRefusals()
{
    QFETCH(QJsonObject, script);
    QFETCH(int, stepSeconds);
    QFETCH(int, attempts);
    QFETCH(QList<int>, setAsideTypes);
    QFETCH(QStringList, delivered);

    LogCapture log;
    m_stepSeconds = stepSeconds;
    QVERIFY(m_service.script(script));
    storeTimer(0);
    QVERIFY(drain(*m_queue));

    QCOMPARE(logSummary(m_service), delivered);
    QCOMPARE(
        requestCount(m_service, script.value("method").toString(), script.value("path").toString()),
        attempts);
    QCOMPARE(typesSetAside(), setAsideTypes);
    // Nothing went unsent: every row was delivered or set aside.
    QCOMPARE(rowCount(), 0);
    const int status = script.value("status").toInt();
    for (const SetAside &row : setAside()) {
        QCOMPARE(row.status, status);
        QVERIFY(row.reply.contains("not this one"));
    }
    if (setAsideTypes.isEmpty()) {
        QVERIFY(!log.contains("set aside"));
        return;
    }
    // The warning names every row it set aside, for the logs that are sent.
    QVERIFY(log.contains("set aside in refused_actions"));
    QCOMPARE(log.count("ActionQueue: set aside row"), setAsideTypes.size());
    QVERIFY(log.contains(QStringLiteral("HTTP %1): {").arg(status)));
    QVERIFY(log.contains("; reply: {") && log.contains("\"not this one\""));
}

// The start of the running timer is set aside while it still runs: what the
// engine stores for it afterwards joins it rather than being dropped.
void TestActionQueueRefusals::rowsAfterASetAsideStartFollowIt()
{
    LogCapture log;
    m_stepSeconds = 100;
    QVERIFY(m_service.script(refusing("POST", "/timers", 422, 5)));
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    QTRY_COMPARE(typesSetAside(), QList<int> {1});
    minute(*m_queue, 60);
    m_timer.setDtaEnd(kBase.addSecs(90));
    m_queue->stopTimer(m_timer);
    // The next timer is not held back.
    fillTimer(m_timer, 100);
    m_queue->createTimer(m_timer);
    QVERIFY(drain(*m_queue));
    QCOMPARE(typesSetAside(), (QList<int> {1, 4, 2}));
    QCOMPARE(log.count("set aside with its start"), 2);
    QVERIFY(!log.contains("of the refused start"));
    QCOMPARE(rowCount(), 0);
    QCOMPARE(logSummary(m_service), QStringList {"start:812"});
}

// A program that ends between the refusals goes on counting where it was.
void TestActionQueueRefusals::streakOutlivesTheQueue()
{
    LogCapture log;
    m_stepSeconds = 100;
    QVERIFY(m_service.script(refusing("POST", kMinutePath, 422, 0)));
    m_queue->setRetryDelayMs(500);
    storeTimer(0);
    // Gone while it waits to send the minute a fourth time.
    QTRY_VERIFY(log.contains("refused with HTTP 422 3 times"));
    newQueue();
    QVERIFY(drain(*m_queue));
    // Two more for the first minute, five for the second.
    QCOMPARE(requestCount(m_service, "POST", kMinutePath), 10);
    QCOMPARE(typesSetAside(), (QList<int> {4, 4}));
    QCOMPARE(logSummary(m_service), (QStringList {"start:812", "stop:812"}));
}

void TestActionQueueRefusals::unreadStartIsLookedFor_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<int>("creates");

    // The service made the timer; its reply did not come readable.
    QTest::newRow("made, reply garbled")
        << QJsonObject {{"method", "POST"}, {"path", "/timers"}, {"pass", true}, {"garble", true}}
        << 1;
    QTest::newRow("made, connection dropped") << QJsonObject {{"method", "POST"},
                                                              {"path", "/timers"},
                                                              {"pass", true},
                                                              {"dropReply", true}}
                                              << 1;
    // Not made: the start goes out once more.
    QTest::newRow("not made, reply garbled")
        << QJsonObject {{"method", "POST"}, {"path", "/timers"}, {"body", "<html>busy"}} << 2;
}

void TestActionQueueRefusals::unreadStartIsLookedFor()
{
    QFETCH(QJsonObject, script);
    QFETCH(int, creates);

    LogCapture log;
    QVERIFY(m_service.script(script));
    QList<int> created;
    connect(m_queue.get(), &ActionQueue::timerCreated, this,
            [&](const Timer *timer) { created << timer->id(); });
    storeTimer(0);
    QVERIFY(drain(*m_queue));

    QCOMPARE(logSummary(m_service),
             (QStringList {"start:812", "activity:812", "activity:812", "stop:812"}));
    QCOMPARE(requestCount(m_service, "POST", "/timers"), creates);
    QCOMPARE(requestCount(m_service, "GET", "/timers"), 1);
    QCOMPARE(created, QList<int> {812});
    QCOMPARE(log.contains("was taken by the service as timer 812"), creates == 1);
}

// The last run ended with its start in flight, and the slow service makes
// that timer only afterwards: the next run looks for it once the request
// would have been given up, finds it and sends nothing twice.
void TestActionQueueRefusals::startInFlightAtTheEndIsFoundLater()
{
    const int timeoutMs = 5000;
    m_queue->setRequestTimeoutMs(timeoutMs);
    QVERIFY(m_service.script(
        QJsonObject {{"method", "POST"}, {"path", "/timers"}, {"pass", true}, {"delayMs", 2000}}));
    storeTimer(0);
    QTRY_COMPARE(requestCount(m_service, "POST", "/timers"), 1);
    // The program ends; its start is still on the service's side.
    m_queue.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(logSummary(m_service), QStringList());

    LogCapture log;
    newQueue();
    m_queue->setRequestTimeoutMs(timeoutMs);
    m_queue->checkNextActionInQueue();
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service),
             (QStringList {"start:812", "activity:812", "activity:812", "stop:812"}));
    QCOMPARE(requestCount(m_service, "POST", "/timers"), 1);
    QVERIFY(log.contains("may still reach the service"));
}

// The table of marks as the version before kept it (no send time): it gets
// the column, its marks still count, and new ones hold their time.
void TestActionQueueRefusals::earlierMarksTableGetsTheTime()
{
    m_queue.reset();
    QSqlDatabase db = CacheStorage::instance().database();
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("DROP TABLE sent_starts")));
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE sent_starts (id_action INTEGER PRIMARY KEY)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO sent_starts (id_action) VALUES (7)")));

    SentStarts marks(db);
    QVERIFY(marks.open());
    QCOMPARE(marks.sentAt(7), qint64(0));
    QVERIFY(marks.mark(8, 1234));
    QCOMPARE(marks.sentAt(8), qint64(1234));
    QCOMPARE(marks.sentAt(9), qint64(-1));
}

QTEST_GUILESS_MAIN(TestActionQueueRefusals)
#include "tst_actionqueuerefusals.moc"
