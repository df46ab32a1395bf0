// The action queue when things go wrong: refusals by the service, failures
// worth another try, a signed-out user, damaged rows, and statements of its
// own table that fail.

#include "queuefixture.h"

#include "api/baseapi.h"
#include "core/globals.h"
#include "entities/cachestorage.h"
#include "logcapture.h"
#include "sqlitedamage.h"
#include "tracking/actionqueue.h"
#include "tracking/actionqueuedrain.h"
#include "tracking/screenshot.h"
#include "tracking/timer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <optional>

using namespace QueueFixture;

namespace {

Screenshot shot(int seconds)
{
    Screenshot screenshot;
    screenshot.fromVariant(
        QVariantMap {{"dateTime", kBase.addSecs(seconds)}, {"screenshot", QByteArray("jpeg")}});
    return screenshot;
}

QJsonObject refusal(const QString &method, const QString &path, int status, int code)
{
    return {{"method", method},
            {"path", path},
            {"status", status},
            {"json", QJsonObject {{"name", "Refused"}, {"message", "no"}, {"code", code}}}};
}

bool runSql(const QString &sql)
{
    QSqlQuery query(CacheStorage::instance().database());
    return query.exec(sql);
}

} // namespace

class TestActionQueueFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusals_data();
    void refusals();
    void refusedStartNeverBorrowsAnId();
    void retried_data();
    void retried();
    void timeoutIsRetried();
    void slowStartIsTakenOnce();
    void retryWaitsStayTheSame();
    void unauthorizedHoldsTheRow();
    void damagedRowsAreRemoved();
    void failedInsertsAreKept();
    void fullDiskStillDelivers();
    void actionsLostInMemoryAreNamed();
    void failedRemovalIsNotResent_data();
    void failedRemovalIsNotResent();
    void damagedFileIsSetAside_data();
    void damagedFileIsSetAside();
    void unreadReplyAfterTheWork_data();
    void unreadReplyAfterTheWork();
    void drainEndsOnce_data();
    void drainEndsOnce();

private:
    // A start, a minute, a screenshot, a note change and a stop.
    void storeTimer();

    FakeService m_service;
    std::unique_ptr<ActionQueue> m_queue;
    Timer m_timer;
};

void TestActionQueueFailures::initTestCase()
{
    setUpProcess();
    QVERIFY(CacheStorage::instance().isOpen());
}

void TestActionQueueFailures::init()
{
    QVERIFY2(useNewSession(m_service), qPrintable(m_service.errorString()));
    clearTable();
    m_queue = std::make_unique<ActionQueue>();
    m_queue->setRetryDelayMs(40);
}

void TestActionQueueFailures::cleanup()
{
    m_queue.reset();
    runSql("DROP TRIGGER IF EXISTS temp.disk_full"); // a failed test's full disk
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // its requests
    if (!CacheStorage::instance().isOpen())
        CacheStorage::instance().initDb(kUser);
}

void TestActionQueueFailures::storeTimer()
{
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 60);
    m_queue->enqueueScreenshot(shot(90));
    m_queue->enqueueNoteChange("changed");
    m_timer.setDtaEnd(kBase.addSecs(120));
    m_queue->stopTimer(m_timer);
}

void TestActionQueueFailures::refusals_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QStringList>("delivered");

    const QString minutePath = "/timers-activity-input/create";
    const QString shotPath = "/timers-screens/create";
    QTest::newRow("minute 404 code 1")
        << refusal("POST", minutePath, 404, 1) << false
        << QStringList {"start:812", "screenshot:812", "note:812", "stop:812"};
    // The timer is gone on the service: the rest of it is dropped unsent.
    QTest::newRow("minute 410") << refusal("POST", minutePath, 410, 0) << true
                                << QStringList {"start:812"};
    QTest::newRow("screenshot 403")
        << refusal("POST", shotPath, 403, 0) << true << QStringList {"start:812", "activity:812"};
    QTest::newRow("screenshot 404 code 1")
        << refusal("POST", shotPath, 404, 1) << false
        << QStringList {"start:812", "activity:812", "note:812", "stop:812"};
    QTest::newRow("note 410") << refusal("PUT", "/timers/812", 410, 0) << false
                              << QStringList {"start:812", "activity:812", "screenshot:812",
                                              "stop:812"};
    QTest::newRow("stop 404") << refusal("PUT", "/timers/change-dta-end", 404, 0) << false
                              << QStringList {"start:812", "activity:812", "screenshot:812",
                                              "note:812"};
    // Nothing of a refused start is sent, under no id.
    QTest::newRow("start 403") << refusal("POST", "/timers", 403, 0) << false << QStringList();
    QTest::newRow("start 410") << refusal("POST", "/timers", 410, 0) << false << QStringList();
}

void TestActionQueueFailures::refusals()
{
    QFETCH(QJsonObject, script);
    QFETCH(bool, restart);
    QFETCH(QStringList, delivered);

    LogCapture log;
    std::optional<bool> droppedAtRestart;
    connect(m_queue.get(), &ActionQueue::restartTaskTimer, this,
            [&] { droppedAtRestart = m_queue->isTimerDropped(812); });
    QVERIFY(m_service.script(script));
    storeTimer();
    QVERIFY(drain(*m_queue));

    QCOMPARE(logSummary(m_service), delivered);
    QCOMPARE(log.count("action just deleted from the queue"), 1);
    QCOMPARE(log.contains("starting new timer..."), restart);
    QCOMPARE(droppedAtRestart, restart ? std::optional<bool>(true) : std::nullopt);
    QVERIFY(!m_queue->isTimerDropped(812)); // forgotten once the queue is empty
    QCOMPARE(rowCount(), 0);
    QVERIFY(!log.contains("retry later"));
}

void TestActionQueueFailures::refusedStartNeverBorrowsAnId()
{
    LogCapture log;
    // A timer whose stop never came: the program ended while it ran.
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 60);
    QVERIFY(drain(*m_queue));
    m_queue = std::make_unique<ActionQueue>();
    m_queue->setRetryDelayMs(40);

    QJsonObject refused = refusal("POST", "/timers", 403, 0);
    refused.insert("delayMs", 300);
    QVERIFY(m_service.script(refused));
    fillTimer(m_timer, 100);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 160);
    QTRY_VERIFY(log.contains("refused, 1 rows of that timer dropped"));
    // Stored after the refusal: dropped when it reaches the head.
    minute(*m_queue, 220);
    m_timer.setDtaEnd(kBase.addSecs(250));
    m_queue->stopTimer(m_timer);
    fillTimer(m_timer, 300);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 360);
    QVERIFY(drain(*m_queue));

    QCOMPARE(logSummary(m_service),
             (QStringList {"start:812", "activity:812", "start:813", "activity:813"}));
    QCOMPARE(log.count("of the refused start"), 2);
    QVERIFY(!log.contains("starting new timer..."));
}

void TestActionQueueFailures::retried_data()
{
    QTest::addColumn<QJsonObject>("failure");
    QTest::addColumn<QStringList>("delivered");

    const QStringList timer {"start:812", "activity:812", "stop:812"};
    const QJsonObject error {{"name", "Error"}, {"message", "try again"}};
    const QString minutePath = "/timers-activity-input/create";
    QTest::newRow("http 500") << QJsonObject {{"path", minutePath},
                                              {"status", 500},
                                              {"json", error}}
                              << timer;
    QTest::newRow("http 400") << QJsonObject {{"path", minutePath},
                                              {"status", 400},
                                              {"json", error}}
                              << timer;
    QTest::newRow("http 417") << QJsonObject {{"path", "/timers/change-dta-end"},
                                              {"status", 417},
                                              {"json", error}}
                              << timer;
    QTest::newRow("start without timer id")
        << QJsonObject {{"method", "POST"}, {"path", "/timers"}, {"json", QJsonObject()}} << timer;
    QTest::newRow("start reply not JSON")
        << QJsonObject {{"method", "POST"}, {"path", "/timers"}, {"body", "<html>ok</html>"}}
        << timer;
    QTest::newRow("note change without timer id")
        << QJsonObject {{"method", "PUT"},
                        {"path", "/timers/812"},
                        {"json", QJsonObject {{"timer", QJsonObject {{"id", 0}}}}}}
        << QStringList {"start:812", "note:812"};
}

void TestActionQueueFailures::retried()
{
    QFETCH(QJsonObject, failure);
    QFETCH(QStringList, delivered);

    LogCapture log;
    failure.insert("times", 2);
    QVERIFY(m_service.script(failure));
    QList<int> created;
    connect(m_queue.get(), &ActionQueue::timerCreated, this,
            [&](const Timer *timer) { created << timer->id(); });
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    if (delivered.contains("note:812")) {
        m_queue->enqueueNoteChange("new note");
    } else {
        minute(*m_queue, 60);
        m_timer.setDtaEnd(kBase.addSecs(120));
        m_queue->stopTimer(m_timer);
    }
    QVERIFY(drain(*m_queue));

    QCOMPARE(logSummary(m_service), delivered);
    QCOMPARE(log.count("retry later"), 2);
    QCOMPARE(log.count("next try in 40 ms"), 2);
    QVERIFY(!log.contains("action just deleted"));
    // The failed attempts were waited for, 40 ms each.
    QJsonArray attempts;
    for (const QJsonValue &request : m_service.requests()) {
        const QJsonObject object = request.toObject();
        const QString method = failure.value("method").toString();
        if (object.value("path").toString() == failure.value("path").toString()
            && (method.isEmpty() || object.value("method").toString() == method))
            attempts.append(object);
    }
    QCOMPARE(attempts.size(), 3);
    const auto at = [&](int i) {
        return attempts.at(i).toObject().value("at").toDouble();
    };
    QVERIFY(at(1) - at(0) >= 35);
    QVERIFY(at(2) - at(1) >= 35);
    for (int id : created)
        QVERIFY(id > 0);
}

void TestActionQueueFailures::timeoutIsRetried()
{
    LogCapture log;
    // Answered only long after the request's time without progress; the
    // time leaves the other requests room on a busy machine.
    m_queue->setRequestTimeoutMs(1000);
    QVERIFY(m_service.script(QJsonObject {
        {"path", "/timers-activity-input/create"}, {"delayMs", 30000}, {"json", QJsonObject()}}));
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 60);
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service), (QStringList {"start:812", "activity:812"}));
    QCOMPARE(log.count("retry later"), 1);
    QVERIFY(log.contains("request timeout"));
}

// The service takes longer over a start than a request may usually go
// without progress, and does take it: sent again, it would make a second
// timer, one of them never stopped.
void TestActionQueueFailures::slowStartIsTakenOnce()
{
    LogCapture log;
    const int delayMs = BaseAPI::TimeoutMs + 3000;
    QVERIFY(m_service.script(QJsonObject {
        {"method", "POST"}, {"path", "/timers"}, {"pass", true}, {"delayMs", delayMs}}));
    QElapsedTimer clock;
    clock.start();
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 60);
    m_timer.setDtaEnd(kBase.addSecs(90));
    m_queue->stopTimer(m_timer);
    QVERIFY(drain(*m_queue, 30000));
    // The slow start has been taken by now, whoever waited for it.
    QTest::qWait(int(qMax<qint64>(0, delayMs + 1000 - clock.elapsed())));
    QCOMPARE(logSummary(m_service), (QStringList {"start:812", "activity:812", "stop:812"}));
    QCOMPARE(log.count("retry later"), 0);
}

void TestActionQueueFailures::retryWaitsStayTheSame()
{
    // A queue as the program makes it waits 5 s after every failure: a
    // longer wait after an outage holds tracked time back for no gain.
    QCOMPARE(ActionQueue().retryDelayMs(), 5000);

    LogCapture log;
    m_queue->setRetryDelayMs(40);
    QVERIFY(m_service.script(
        QJsonObject {{"method", "POST"},
                     {"path", "/timers"},
                     {"status", 500},
                     {"times", 4},
                     {"json", QJsonObject {{"name", "Internal"}, {"message", "busy"}}}}));
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service), QStringList {"start:812"});
    QStringList waits;
    for (const QString &line : log.lines()) {
        if (line.contains("next try in"))
            waits << line.section("next try in ", 1);
    }
    QCOMPARE(waits, (QStringList {"40 ms", "40 ms", "40 ms", "40 ms"}));
}

void TestActionQueueFailures::unauthorizedHoldsTheRow()
{
    QVERIFY(m_service.script(refusal("POST", "/timers-activity-input/create", 401, 0)));
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 60);
    m_timer.setDtaEnd(kBase.addSecs(90));
    m_queue->stopTimer(m_timer);
    QTRY_COMPARE(m_service.requests().size(), 2);
    QTest::qWait(300);
    m_queue->checkNextActionInQueue();
    QTest::qWait(100);
    // The user is signed out: nothing more goes out, the rows stay.
    QCOMPARE(m_service.requests().size(), 2);
    QCOMPARE(rowCount(), 2);

    // The next queue of that user sends them.
    m_queue = std::make_unique<ActionQueue>();
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service), (QStringList {"start:812", "activity:812", "stop:812"}));
}

void TestActionQueueFailures::damagedRowsAreRemoved()
{
    LogCapture log;
    goOffline();
    insertRaw(1, 812, 9, QStringLiteral("from elsewhere"));
    insertRaw(1, 812, ActionQueue::ACTION_ACTIVITY, QVariant());
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    m_timer.setDtaEnd(kBase.addSecs(60));
    m_queue->stopTimer(m_timer);
    goOnline(m_service);
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service), (QStringList {"start:812", "stop:812"}));
    QCOMPARE(log.count("of unknown type 9 removed"), 1);
    QCOMPARE(log.count("holds no readable data, removed"), 1);
}

void TestActionQueueFailures::failedInsertsAreKept()
{
    LogCapture log;
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    QVERIFY(drain(*m_queue));

    // The file is gone for a while (the disk, a sign-out in between).
    CacheStorage::instance().close();
    minute(*m_queue, 60, 1);
    m_timer.setDtaEnd(kBase.addSecs(90));
    m_queue->stopTimer(m_timer);
    fillTimer(m_timer, 100);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 160, 2);
    QVERIFY(log.contains("4 waiting"));
    QTRY_VERIFY(log.count("retry later") >= 2);

    CacheStorage::instance().initDb(kUser);
    QVERIFY(drain(*m_queue));
    QVERIFY(log.contains("4 actions kept in memory are stored now"));
    minute(*m_queue, 220, 3); // the running timer's start is known by its stored row now
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service),
             (QStringList {"start:812", "activity:812", "stop:812", "start:813", "activity:813",
                           "activity:813"}));
}

// The disk is full: no insert succeeds while the service answers. What the
// service already knows the timer of goes out from memory, in order and
// once; a start, and everything behind it, waits for the disk.
void TestActionQueueFailures::fullDiskStillDelivers()
{
    LogCapture log;
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    QVERIFY(drain(*m_queue));

    QVERIFY(runSql("CREATE TEMP TRIGGER disk_full BEFORE INSERT ON actions"
                   " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    minute(*m_queue, 60, 1);
    m_timer.setDtaEnd(kBase.addSecs(90));
    m_queue->stopTimer(m_timer);
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service), (QStringList {"start:812", "activity:812", "stop:812"}));

    fillTimer(m_timer, 100);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 160, 2);
    QTRY_VERIFY(log.count("retry later") >= 2);
    QCOMPARE(m_service.requests().size(), 3);

    QVERIFY(runSql("DROP TRIGGER temp.disk_full"));
    QVERIFY(drain(*m_queue));
    QVERIFY(log.contains("2 actions kept in memory are stored now"));
    QCOMPARE(logSummary(m_service),
             (QStringList {"start:812", "activity:812", "stop:812", "start:813", "activity:813"}));
    QCOMPARE(rowCount(), 0);
    QCOMPARE(m_service.requests().size(), 5);
}

// A queue that ends with actions it could not store says so.
void TestActionQueueFailures::actionsLostInMemoryAreNamed()
{
    LogCapture log;
    QVERIFY(runSql("CREATE TEMP TRIGGER disk_full BEFORE INSERT ON actions"
                   " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 60, 1);
    m_queue.reset();
    QVERIFY(runSql("DROP TRIGGER temp.disk_full"));
    QVERIFY2(log.contains("2 actions could not be stored and are lost"),
             qPrintable(log.lines().join(QLatin1Char('\n'))));
    QVERIFY(log.contains("lost: a start"));
    QVERIFY(log.contains("lost: an activity minute"));
    QCOMPARE(rowCount(), 0);
}

void TestActionQueueFailures::failedRemovalIsNotResent_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("delete fails") << "BEFORE DELETE ON actions";
    QTest::newRow("timer id update fails") << "BEFORE UPDATE OF id_timer ON actions";
}

void TestActionQueueFailures::failedRemovalIsNotResent()
{
    QFETCH(QString, trigger);
    LogCapture log;
    QVERIFY(runSql("CREATE TEMP TRIGGER refuse " + trigger
                   + " BEGIN SELECT RAISE(ABORT, 'refused here'); END"));
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 60);
    m_timer.setDtaEnd(kBase.addSecs(90));
    m_queue->stopTimer(m_timer);
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service), (QStringList {"start:812", "activity:812", "stop:812"}));
    QVERIFY(log.contains("refused here"));

    QVERIFY(runSql("DROP TRIGGER temp.refuse"));
    QVERIFY(drain(*m_queue));
    QCOMPARE(rowCount(), 0);
    QCOMPARE(m_service.requests().size(), 3);
}

void TestActionQueueFailures::damagedFileIsSetAside_data()
{
    addSqliteDamageRows(QStringLiteral("actions"));
}

void TestActionQueueFailures::damagedFileIsSetAside()
{
    QFETCH(QString, damage);
    QFETCH(bool, setAside);
    CacheStorage &storage = CacheStorage::instance();
    const QString path = storage.filePath();
    const QFileInfo file(path);
    const QString asidePattern = file.fileName() + ".damaged-*";
    const auto aside = [&] {
        return file.dir().entryList({asidePattern}, QDir::Files);
    };
    for (const QString &old : aside())
        QVERIFY(file.dir().remove(old));

    goOffline();
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 60);
    QCOMPARE(rowCount(), 2);
    m_queue.reset();
    storage.close();
    QVERIFY(damageSqliteFile(path, damage, "actions"));

    LogCapture log;
    storage.initDb(kUser);
    QVERIFY(storage.isOpen());
    m_queue = std::make_unique<ActionQueue>();
    fillTimer(m_timer, 300, 202);
    m_queue->createTimer(m_timer);
    QVERIFY2(!log.contains("kept in memory"), qPrintable(log.lines().join(QLatin1Char('\n'))));
    QCOMPARE(log.contains("cannot be read"), setAside);
    QVERIFY(!log.contains("cannot create the cache table"));
    QCOMPARE(aside().size(), setAside ? 1 : 0);

    // The new action outlives a restart of the program.
    m_queue.reset();
    storage.close();
    storage.initDb(kUser);
    const QList<Row> stored = rows();
    QVERIFY(!stored.isEmpty());
    QCOMPARE(stored.last().type, 1);
    QCOMPARE(aside().size(), setAside ? 1 : 0);
    m_queue = std::make_unique<ActionQueue>();
    m_queue->setRetryDelayMs(40);
    goOnline(m_service);
    QVERIFY(drain(*m_queue));
    QVERIFY(logSummary(m_service).contains("start:812"));
}

void TestActionQueueFailures::unreadReplyAfterTheWork_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fault");
    const QStringList faults {"garble", "dropReply"};
    for (const QString &fault : faults) {
        QTest::newRow(qPrintable("minute " + fault)) << "POST"
                                                     << "/timers-activity-input/create" << fault;
        QTest::newRow(qPrintable("screenshot " + fault)) << "POST"
                                                         << "/timers-screens/create" << fault;
        QTest::newRow(qPrintable("stop " + fault)) << "PUT"
                                                   << "/timers/change-dta-end" << fault;
    }
}

// The service did the work and answered 200, but the body came garbled or
// the connection broke in the middle of it: a stop, a minute or a timer
// screenshot needs nothing from the reply, so it counts as delivered; sent
// again, the service would store the minute or the screenshot twice.
void TestActionQueueFailures::unreadReplyAfterTheWork()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, fault);
    LogCapture log;
    QVERIFY(m_service.script(
        QJsonObject {{"method", method}, {"path", path}, {"pass", true}, {fault, true}}));
    fillTimer(m_timer, 0);
    m_queue->createTimer(m_timer);
    minute(*m_queue, 60);
    m_queue->enqueueScreenshot(shot(90));
    m_timer.setDtaEnd(kBase.addSecs(120));
    m_queue->stopTimer(m_timer);
    QVERIFY(drain(*m_queue));
    QCOMPARE(logSummary(m_service),
             (QStringList {"start:812", "activity:812", "screenshot:812", "stop:812"}));
    QCOMPARE(requestCount(m_service, method, path), 1);
    QVERIFY(!log.contains("retry later"));
    QCOMPARE(log.contains("its reply was cut"), fault == QLatin1String("dropReply"));
}

void TestActionQueueFailures::drainEndsOnce_data()
{
    QTest::addColumn<QString>("service"); // "none": nothing stored
    QTest::addColumn<bool>("rowsKept");
    QTest::newRow("nothing to send") << "none" << false;
    QTest::newRow("all delivered") << "up" << false;
    QTest::newRow("unreachable") << "down" << true;
    QTest::newRow("never answers") << "held" << true;
}

// The wait of a sign-out: it ends once, when the table is empty, when the
// queue has to wait for a retry, or at its limit; what is not sent stays.
void TestActionQueueFailures::drainEndsOnce()
{
    QFETCH(QString, service);
    QFETCH(bool, rowsKept);
    auto released = qScopeGuard([this] { m_service.release(QStringLiteral("drain")); });
    if (service == QLatin1String("down"))
        goOffline();
    if (service == QLatin1String("held"))
        QVERIFY(m_service.script(
            QJsonObject {{"method", "POST"}, {"path", "/timers"}, {"hold", "drain"}}));
    if (service != QLatin1String("none"))
        storeTimer();

    ActionQueueDrain wait(*m_queue);
    wait.setLimitMs(300);
    int ends = 0;
    wait.start([&ends] { ++ends; });
    // With nothing stored it ends at once.
    QCOMPARE(ends, service == QLatin1String("none") ? 1 : 0);
    QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 10000);
    QCOMPARE(rowCount() > 0, rowsKept);
    if (service == QLatin1String("up"))
        QCOMPARE(logSummary(m_service).last(), QStringLiteral("stop:812"));
    // Later retries and the limit's end call nothing again.
    QTest::qWait(500);
    QCOMPARE(ends, 1);
    QVERIFY(!wait.isWaiting());
}

QTEST_MAIN(TestActionQueueFailures)
#include "tst_actionqueuefailures.moc"
