// The action queue's normal paths against the fake service: what it stores,
// in which order it sends, how a timer's id reaches the rows stored before
// the service had given it, and what it reports.

#include "queuefixture.h"

#include "core/globals.h"
#include "core/walsync.h"
#include "entities/cachestorage.h"
#include "logcapture.h"
#include "tracking/actionqueue.h"
#include "tracking/screenshot.h"
#include "tracking/timer.h"

#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrlQuery>

#include <memory>

using namespace QueueFixture;

namespace {

Screenshot shot(int seconds, const QByteArray &bytes, bool instant = false, int owner = -1)
{
    Screenshot screenshot;
    screenshot.fromVariant(QVariantMap {{"dateTime", kBase.addSecs(seconds)},
                                        {"screenshot", bytes},
                                        {"mimetype", QStringLiteral("image/jpeg")},
                                        {"isInstant", instant},
                                        {"idOwner", owner}});
    return screenshot;
}

QString queryOf(const QJsonValue &request, const QString &item)
{
    return QUrlQuery(request.toObject().value("query").toString()).queryItemValue(item);
}

} // namespace

class TestActionQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyTableAtStart();
    void tableAndIndex();
    void queueOnItsOwnDatabase();
    void offlineTimerDrainsInOrder();
    void twoOfflineTimersFilledSeparately();
    void actionsOutsideATimerAreNotStored();
    void actionStoredWhileSendingGoesLast();
    void nothingGoesOutBeforeTheDisk();
    void startAcceptedWhileAnotherTimerRuns();
    void instantScreenshotReported();
    void noteChangeAccepted();
    void bugChangeRowsAreSent();
    void resumesWithANewQueue();
    void timerLeftRunningIsStopped_data();
    void timerLeftRunningIsStopped();
    void leftStopKeepsTheServicesLaterEnd();
    void screenshotFromAnotherThread();

private:
    FakeService m_service;
    std::unique_ptr<ActionQueue> m_queue;
    Timer m_timer;
};

void TestActionQueue::initTestCase()
{
    setUpProcess();
    QVERIFY(CacheStorage::instance().isOpen());
}

void TestActionQueue::init()
{
    QVERIFY2(useNewSession(m_service), qPrintable(m_service.errorString()));
    clearTable();
    m_queue = std::make_unique<ActionQueue>();
    m_queue->setRetryDelayMs(40);
}

void TestActionQueue::cleanup()
{
    m_queue.reset();
    QSqlQuery(CacheStorage::instance().database())
        .exec("DROP TRIGGER IF EXISTS temp.keep_running"); // a failed test's
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // its requests
}

void TestActionQueue::emptyTableAtStart()
{
    LogCapture log;
    QSignalSpy empty(m_queue.get(), &ActionQueue::queueEmpty);
    m_queue->checkNextActionInQueue();
    QVERIFY(empty.wait());
    QTest::qWait(50);
    QCOMPARE(empty.count(), 1);
    QCOMPARE(log.count("actions queue finished"), 1);
    QVERIFY(m_service.requests().isEmpty());
}

void TestActionQueue::tableAndIndex()
{
    QSqlQuery query(CacheStorage::instance().database());
    QVERIFY(query.exec("PRAGMA table_info(actions)"));
    QStringList columns;
    while (query.next())
        columns << query.value(1).toString() + ' ' + query.value(2).toString()
                + (query.value(3).toBool() ? " NOT NULL" : "");
    QCOMPARE(columns,
             (QStringList {"id INTEGER", "id_start_action INTEGER NOT NULL",
                           "id_timer INTEGER NOT NULL", "type INTEGER NOT NULL", "data BLOB"}));
    // The timer id's back-fill of an accepted start must not scan the table.
    QVERIFY(query.exec("EXPLAIN QUERY PLAN UPDATE actions SET id_timer = 812"
                       " WHERE id_start_action = 5 AND id_timer = -1"));
    QString plan;
    while (query.next())
        plan += query.value(3).toString();
    QVERIFY2(plan.contains("USING INDEX actions_id_start_action"), qPrintable(plan));
}

// A queue keeps its rows in the database it was given, not in the user's.
void TestActionQueue::queueOnItsOwnDatabase()
{
    QTemporaryDir dir;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "own-queue");
        db.setDatabaseName(dir.filePath("own.db"));
        QVERIFY(db.open());
        ActionQueue own(db);
        fillTimer(m_timer, 0);
        own.createTimer(m_timer);
        QSqlQuery count(db);
        QVERIFY(count.exec("SELECT COUNT(*) FROM actions") && count.next());
        QCOMPARE(count.value(0).toInt(), 1);
        QCOMPARE(rowCount(), 0);
        QVERIFY(drain(own));
        QCOMPARE(logSummary(m_service), QStringList {"start:812"});
    }
    QSqlDatabase::removeDatabase("own-queue");
}

void TestActionQueue::offlineTimerDrainsInOrder()
{
    LogCapture log;
    goOffline();
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    for (int i = 1; i <= 3; ++i)
        minute(*m_queue, 60 * i, i);
    m_timer.setDtaEnd(kBase.addSecs(200));
    m_queue->stopTimer(m_timer);

    const QList<Row> stored = rows();
    QCOMPARE(stored.size(), 5);
    for (const Row &row : stored) {
        QCOMPARE(row.startId, stored.first().id);
        QCOMPARE(row.timerId, -1);
    }
    QCOMPARE(stored.first().type, int(ActionQueue::ACTION_START));
    QCOMPARE(stored.last().type, int(ActionQueue::ACTION_STOP));

    // Offline: the start is tried again, each time after the same wait.
    QTRY_VERIFY(log.count("retry later") >= 3);
    QVERIFY(log.count("next try in 40 ms") >= 3);
    QCOMPARE(rowCount(), 5);

    // Hold the first minute's reply: the rows behind it hold the id by then.
    QVERIFY(m_service.script(QJsonObject {
        {"path", "/timers-activity-input/create"}, {"pass", true}, {"delayMs", 1500}}));
    goOnline(m_service);
    QTRY_VERIFY_WITH_TIMEOUT(m_service.requests().size() >= 2, 10000);
    const QList<Row> waiting = rows();
    QCOMPARE(waiting.size(), 4);
    for (const Row &row : waiting)
        QCOMPARE(row.timerId, 812);
    QVERIFY(drain(*m_queue));
    QCOMPARE(
        logSummary(m_service),
        (QStringList {"start:812", "activity:812", "activity:812", "activity:812", "stop:812"}));
    const QJsonArray requests = m_service.requests();
    QCOMPARE(queryOf(requests.at(1), "id_timer"), QStringLiteral("812"));
    QCOMPARE(queryOf(requests.last(), "id"), QStringLiteral("812"));
    QVERIFY(log.contains("stopTimerApi"));
    QCOMPARE(rowCount(), 0);
}

void TestActionQueue::twoOfflineTimersFilledSeparately()
{
    goOffline();
    fillTimer(m_timer, 0, 201, 301);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 60);
    m_timer.setDtaEnd(kBase.addSecs(90));
    m_queue->stopTimer(m_timer);
    fillTimer(m_timer, 100, 202, 303);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 160);
    m_timer.setDtaEnd(kBase.addSecs(200));
    m_queue->stopTimer(m_timer);

    // While the first timer's stop is in flight, the second timer's rows
    // still wait for their own id. The delay is in place before the queue
    // can reach the service.
    QVERIFY(m_service.script(
        QJsonObject {{"path", "/timers/change-dta-end"}, {"pass", true}, {"delayMs", 1500}}));
    goOnline(m_service);
    QTRY_VERIFY_WITH_TIMEOUT(m_service.requests().size() >= 3, 10000);
    QList<int> ids;
    for (const Row &row : rows())
        ids << row.timerId;
    QCOMPARE(ids, (QList<int> {812, -1, -1, -1}));

    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service),
             (QStringList {"start:812", "activity:812", "stop:812", "start:813", "activity:813",
                           "stop:813"}));
    const QJsonObject timers
        = m_service.data().value("stored").toObject().value("timers").toObject();
    QCOMPARE(timers.value("812").toObject().value("id_project").toInt(), 201);
    QCOMPARE(timers.value("813").toObject().value("id_project").toInt(), 202);
    QCOMPARE(timers.value("813").toObject().value("dta_end").toString(),
             QStringLiteral("2024-05-07 08:18:20"));
}

void TestActionQueue::actionsOutsideATimerAreNotStored()
{
    m_queue->enqueueScreenshot(shot(10, "jpeg"));
    minute(*m_queue, 20);
    m_queue->enqueueNoteChange("early");
    m_queue->stopTimer(m_timer);
    QCOMPARE(rowCount(), 0);

    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    m_timer.setDtaEnd(kBase.addSecs(30));
    m_queue->stopTimer(m_timer);
    QCOMPARE(rowCount(), 2);
    QVERIFY(!m_queue->isTimerRunning());
    m_queue->enqueueScreenshot(shot(40, "jpeg"));
    minute(*m_queue, 50);
    QCOMPARE(rowCount(), 2);
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service), (QStringList {"start:812", "stop:812"}));
}

void TestActionQueue::actionStoredWhileSendingGoesLast()
{
    QVERIFY(m_service.script(
        QJsonObject {{"method", "POST"},
                     {"path", "/timers"},
                     {"delayMs", 300},
                     {"status", 500},
                     {"json", QJsonObject {{"name", "Internal"}, {"message", "busy"}}}}));
    // A first wait long enough for the checks below on a busy machine.
    m_queue->setRetryDelayMs(1500);
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    QTRY_VERIFY(!m_service.requests().isEmpty());
    // While the start is in flight and then waits for its retry.
    minute(*m_queue, 60, 1);
    QTRY_VERIFY(m_queue->isWaitingToRetry());
    minute(*m_queue, 120, 2);
    QTest::qWait(100);
    QCOMPARE(m_service.requests().size(), 1);
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service), (QStringList {"start:812", "activity:812", "activity:812"}));
    const QJsonArray log = timerLog(m_service);
    QCOMPARE(log.at(1).toObject().value("body").toObject().value("keyboard_keystrokes").toInt(), 1);
    QCOMPARE(log.at(2).toObject().value("body").toObject().value("keyboard_keystrokes").toInt(), 2);
}

// The rows of a start, and its mark as sent, are on the disk before the
// start goes out: with the log's sync held, the queue waits for it.
void TestActionQueue::nothingGoesOutBeforeTheDisk()
{
    WalSync *sync = CacheStorage::instance().walSync();
    QSemaphore entered, release;
    const auto restore = qScopeGuard([&] {
        release.release(1000);
        sync->detach();
        sync->setSyncCall(nullptr);
        sync->attach(CacheStorage::instance().database());
    });
    sync->detach();
    sync->setSyncCall([&](int) {
        entered.release();
        release.acquire();
        return true;
    });
    QVERIFY(sync->attach(CacheStorage::instance().database()));

    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    QTRY_COMPARE(sync->waiterCount(), 1);
    QVERIFY(entered.tryAcquire(1, 10000));
    QVERIFY(m_service.requests().isEmpty());
    release.release(1000);
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service), (QStringList {"start:812"}));
}

void TestActionQueue::startAcceptedWhileAnotherTimerRuns()
{
    QList<int> created;
    int rowsWhenCreated = -1;
    int currentWhenCreated = 0;
    connect(m_queue.get(), &ActionQueue::timerCreated, this, [&](const Timer *timer) {
        created << timer->id();
        if (timer->id() != 812)
            return;
        rowsWhenCreated = rowCount();
        currentWhenCreated = m_queue->currentTimerId();
    });
    // The first start is answered late; meanwhile the engine stops that
    // timer and starts another one.
    QVERIFY(m_service.script(
        QJsonObject {{"method", "POST"}, {"path", "/timers"}, {"pass", true}, {"delayMs", 300}}));
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    m_timer.setDtaEnd(kBase.addSecs(60));
    m_queue->stopTimer(m_timer);
    fillTimer(m_timer, 60, 202, 303);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 120);
    QCOMPARE(m_queue->currentTimerId(), -1);

    QTRY_COMPARE(created, (QList<int> {812, 813}));
    // Emitted before its row left the table; not the running timer's id.
    QCOMPARE(rowsWhenCreated, 4);
    QCOMPARE(currentWhenCreated, -1);
    QCOMPARE(m_queue->currentTimerId(), 813);
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service),
             (QStringList {"start:812", "stop:812", "start:813", "activity:813"}));
}

void TestActionQueue::instantScreenshotReported()
{
    QSignalSpy done(m_queue.get(), &ActionQueue::instantScreenshotDone);
    int rowsWhenDone = -1;
    connect(m_queue.get(), &ActionQueue::instantScreenshotDone, this,
            [&] { rowsWhenDone = rowCount(); });
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    m_queue->enqueueScreenshot(shot(30, "scheduled jpeg"));
    m_queue->enqueueScreenshot(shot(45, "instant jpeg", true, 7));
    QVERIFY(drain(*m_queue));

    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().at(0).toInt(), 56); // the service's second screenshot
    QCOMPARE(done.first().at(1).toInt(), 7);
    QCOMPARE(rowsWhenDone, 1);
    const QJsonArray screens
        = m_service.data().value("stored").toObject().value("screens").toArray();
    QCOMPARE(screens.size(), 2);
    QCOMPARE(screens.at(0).toObject().value("is_instant").toBool(), false);
    QCOMPARE(screens.at(1).toObject().value("is_instant").toBool(), true);
    QCOMPARE(screens.at(1).toObject().value("id_timer").toInt(), 812);
}

void TestActionQueue::noteChangeAccepted()
{
    QStringList events;
    connect(m_queue.get(), &ActionQueue::dataToSend, this, [&] { events << "dataToSend"; });
    connect(m_queue.get(), &ActionQueue::timerCreated, this, [&](const Timer *timer) {
        events << QStringLiteral("created %1 %2 rows %3")
                      .arg(timer->id())
                      .arg(timer->note())
                      .arg(rowCount());
    });
    fillTimer(m_timer, 0, 201, 301, "first");
    m_queue->createTimer(m_timer);
    m_queue->enqueueNoteChange("second");
    m_queue->enqueueNoteChange(QString());
    QVERIFY(drain(*m_queue));

    // A change asks for the next pass before it reports the timer.
    const int second = events.indexOf("created 812 second rows 1");
    QVERIFY(second > 0);
    QCOMPARE(events.at(second - 1), QStringLiteral("dataToSend"));
    events.removeAll("dataToSend");
    QCOMPARE(events,
             (QStringList {"created 812 first rows 3", "created 812 second rows 1",
                           "created 812  rows 0"}));
    const QJsonArray log = timerLog(m_service);
    QCOMPARE(log.at(1).toObject().value("body").toObject(), (QJsonObject {{"note", "second"}}));
    QCOMPARE(log.at(2).toObject().value("body").toObject(), (QJsonObject {{"note", ""}}));
}

void TestActionQueue::bugChangeRowsAreSent()
{
    LogCapture log;
    goOffline();
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    const qint64 start = rows().first().id;
    // Rows of this type come only from tables of earlier versions.
    insertRaw(start, -1, ActionQueue::ACTION_BUG_CHANGE, true);
    insertRaw(start, -1, ActionQueue::ACTION_BUG_CHANGE, false);
    goOnline(m_service);
    m_queue->checkNextActionInQueue();
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service), (QStringList {"start:812", "bug:812", "bug:812"}));
    const QJsonArray entries = timerLog(m_service);
    QCOMPARE(entries.at(1).toObject().value("body").toObject(), (QJsonObject {{"is_bug", true}}));
    QCOMPARE(entries.at(2).toObject().value("body").toObject(), (QJsonObject {{"is_bug", false}}));
    QCOMPARE(log.count("bugChangeApi"), 2);
}

void TestActionQueue::resumesWithANewQueue()
{
    goOffline();
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 60, 1);
    m_timer.setDtaEnd(kBase.addSecs(100));
    m_queue->stopTimer(m_timer);
    fillTimer(m_timer, 200);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 260, 2);
    // The program ends with that timer running: no stop row for it.
    m_queue.reset();
    QCOMPARE(rowCount(), 5);

    goOnline(m_service);
    m_queue = std::make_unique<ActionQueue>();
    QVERIFY(!m_queue->isTimerRunning());
    minute(*m_queue, 320, 3); // not stored: this queue records no running timer
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service),
             (QStringList {"start:812", "activity:812", "stop:812", "start:813", "activity:813"}));
}

void TestActionQueue::timerLeftRunningIsStopped_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("endSeconds");

    // The run ends (killed) with the start and its minutes still stored:
    // the next run stops the timer at its last minute.
    QTest::newRow("offline, two minutes")
        << false << 2 << false
        << QStringList {"start:812", "activity:812", "activity:812", "stop:812"} << 120;
    // The start was accepted: the stop goes to the service's id at once.
    QTest::newRow("online, one minute")
        << true << 1 << false << QStringList {"start:812", "activity:812", "stop:812"} << 60;
    QTest::newRow("offline, no minute yet")
        << false << 0 << false << QStringList {"start:812", "stop:812"} << 0;
    // Stopped before the run ended: nothing more to send.
    QTest::newRow("stopped") << true << 1 << true
                             << QStringList {"start:812", "activity:812", "stop:812"} << 90;
}

void TestActionQueue::timerLeftRunningIsStopped()
{
    QFETCH(bool, online);
    QFETCH(int, minutes);
    QFETCH(bool, stopped);
    QFETCH(QStringList, sent);
    QFETCH(int, endSeconds);

    if (!online)
        goOffline();
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    if (online)
        QTRY_COMPARE(logSummary(m_service), QStringList {"start:812"});
    for (int i = 1; i <= minutes; ++i)
        minute(*m_queue, 60 * i, i);
    if (stopped) {
        m_timer.setDtaEnd(kBase.addSecs(90));
        m_queue->stopTimer(m_timer);
    }
    m_queue.reset(); // the run ends without the engine's stop

    LogCapture log;
    goOnline(m_service);
    m_queue = std::make_unique<ActionQueue>();
    m_queue->stopTimerLeftRunning();
    QVERIFY(!m_queue->isTimerRunning());
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service), sent);
    const QJsonObject stop = timerLog(m_service).last().toObject();
    QCOMPARE(stop.value("body").toObject().value("dta_end").toString(),
             kBase.addSecs(endSeconds).toString("yyyy-MM-dd HH:mm:ss"));
    QCOMPARE(log.count("ran; its stop is stored for"), stopped ? 0 : 1);

    // Once stopped it is not stopped again by a later run.
    m_queue.reset();
    m_queue = std::make_unique<ActionQueue>();
    m_queue->stopTimerLeftRunning();
    QCOMPARE(rowCount(), 0);
}

// The stop reached the service but the running timer's record could not be
// deleted (a full disk): the next run's stop for the last stored minute must
// not cut the service's timer short.
void TestActionQueue::leftStopKeepsTheServicesLaterEnd()
{
    QSqlQuery sql(CacheStorage::instance().database());
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    QVERIFY(drain(*m_queue)); // the record holds the service's id from the next minute on
    minute(*m_queue, 60, 1);
    QVERIFY(sql.exec("CREATE TEMP TRIGGER keep_running BEFORE DELETE ON running_timer"
                     " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    m_timer.setDtaEnd(kBase.addSecs(90));
    m_queue->stopTimer(m_timer);
    QVERIFY(drain(*m_queue));
    m_queue.reset();
    QVERIFY(sql.exec("DROP TRIGGER temp.keep_running"));

    LogCapture log;
    m_queue = std::make_unique<ActionQueue>();
    m_queue->stopTimerLeftRunning();
    QVERIFY(drain(*m_queue));
    QCOMPARE(log.count("ran; its stop is stored for"), 1);
    QCOMPARE(logSummary(m_service), (QStringList {"start:812", "activity:812", "stop:812"}));
    const QJsonObject stop = timerLog(m_service).last().toObject();
    QCOMPARE(stop.value("body").toObject().value("dta_end").toString(),
             kBase.addSecs(90).toString("yyyy-MM-dd HH:mm:ss"));
    QCOMPARE(rowCount(), 0);
}

void TestActionQueue::screenshotFromAnotherThread()
{
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    QThread *worker = QThread::create([this] { m_queue->enqueueScreenshot(shot(5, "wayland")); });
    worker->start();
    QVERIFY(worker->wait(5000));
    delete worker;
    // Not stored by the worker: the insert waits for this thread's loop.
    QCOMPARE(rowCount(), 1);
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service), (QStringList {"start:812", "screenshot:812"}));
}

QTEST_MAIN(TestActionQueue)
#include "tst_actionqueue.moc"
