#include "entities/cachestorage.h"
#include "entities/requests/timersaggregateapi.h"
#include "entities/user.h"
#include "logcapture.h"
#include "servicecall.h"
#include "tracking/keymouseeventstracker.h"
#include "tracking/task.h"
#include "tracking/timemanager.h"
#include "tracking/timespent.h"

#include <QTest>

#include <memory>

using namespace servicecall;

namespace {

QDateTime utc(const QString &text)
{
    QDateTime dateTime = QDateTime::fromString(text, Qt::ISODate);
    dateTime.setTimeSpec(Qt::UTC);
    return dateTime;
}

QDateTime atOffset(const QString &text, int offsetSeconds)
{
    QDateTime dateTime = QDateTime::fromString(text, Qt::ISODate);
    dateTime.setOffsetFromUtc(offsetSeconds);
    return dateTime;
}

// The engine's clocks, moved by the test; the totals read the same wall
// clock.
class EngineClock : public TimeManagerClock
{
public:
    QDateTime utc;
    qint64 mono = 1000000;
    QDateTime utcNow() const override { return utc; }
    qint64 monotonicMs() const override { return mono; }
    qint64 boottimeMs() const override { return mono; }
};

} // namespace

class TestTimeSpent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void calendar_data();
    void calendar();
    void request();
    void noRequestDuringARun();
    void totalsFollowTheRun();
    void periodStartsCountWholeIntervals();
    void midnightPass();
    void replyCoversWhatWasRecordedBeforeItsRequest_data();
    void replyCoversWhatWasRecordedBeforeItsRequest();
    void replyThatIsNotJson();
    void newDayStartAsksAgain();
    void restart();
    void taskTimes_data();
    void taskTimes();
    void followsTheEngineAcrossBothMidnights();

private:
    // A new TimeSpent on the test's clock.
    TimeSpent *make();
    // Loads the totals and waits for their reply.
    bool load(TimeSpent &spent);
    void setNow(const QString &utcText) { m_now = utc(utcText); }

    FakeService m_service;
    QDateTime m_now;
};

void TestTimeSpent::initTestCase()
{
    CacheStorage::instance().initDb(QStringLiteral("ada@example.test"));
    QVERIFY(CacheStorage::instance().isOpen());
}

void TestTimeSpent::init()
{
    m_service = FakeService();
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    Options *options = Globals::instance().options();
    options->currentUser().setId(101);
    options->setTimezoneOffset(60);
    CacheStorage::instance().removeData(CacheStorage::SpentIntervals);
    // Tuesday 5 March 2024, 11:00 at the company's +01:00.
    setNow("2024-03-05T10:00:00");
}

void TestTimeSpent::cleanup()
{
    CacheStorage::instance().removeData(CacheStorage::SpentIntervals);
}

TimeSpent *TestTimeSpent::make()
{
    return new TimeSpent(this, [this] { return m_now; });
}

bool TestTimeSpent::load(TimeSpent &spent)
{
    QSignalSpy updated(&spent, &TimeSpent::updated);
    spent.loadSpentTime();
    return updated.wait(10000);
}

void TestTimeSpent::calendar_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("offsetMinutes");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("week");
    QTest::addColumn<QString>("month");
    QTest::newRow("Tuesday") << "2024-03-05T10:00:00" << 60 << "2024-03-05"
                             << "2024-03-04"
                             << "2024-03-01";
    QTest::newRow("already Wednesday at the company") << "2024-03-05T23:30:00" << 60 << "2024-03-06"
                                                      << "2024-03-04"
                                                      << "2024-03-01";
    QTest::newRow("Monday: the week is the day") << "2024-03-04T08:00:00" << 60 << "2024-03-04"
                                                 << "2024-03-04"
                                                 << "2024-03-01";
    QTest::newRow("Sunday") << "2024-03-10T12:00:00" << 0 << "2024-03-10"
                            << "2024-03-04"
                            << "2024-03-01";
    QTest::newRow("day 1: the month is the day") << "2024-03-01T12:00:00" << 0 << "2024-03-01"
                                                 << "2024-02-26"
                                                 << "2024-03-01";
    QTest::newRow("still the old year west of UTC") << "2025-01-01T03:00:00" << -300 << "2024-12-31"
                                                    << "2024-12-30"
                                                    << "2024-12-01";
    QTest::newRow("new year east of UTC") << "2024-12-31T20:00:00" << 300 << "2025-01-01"
                                          << "2024-12-30"
                                          << "2025-01-01";
}

void TestTimeSpent::calendar()
{
    QFETCH(QString, now);
    QFETCH(int, offsetMinutes);
    QFETCH(QString, day);
    QFETCH(QString, week);
    QFETCH(QString, month);
    Globals::instance().options()->setTimezoneOffset(offsetMinutes);
    setNow(now);
    std::unique_ptr<TimeSpent> spent(make());
    const int offset = offsetMinutes * 60;
    const auto midnight = [offset](const QString &date) {
        return atOffset(date + "T00:00:00", offset);
    };
    for (const auto &[start, expected] :
         {std::pair {spent->companyDayStart(), midnight(day)},
          std::pair {spent->companyWeekStart(), midnight(week)},
          std::pair {spent->companyMonthStart(), midnight(month)}}) {
        QCOMPARE(start, expected);
        QCOMPARE(start.offsetFromUtc(), offset);
    }
}

void TestTimeSpent::request()
{
    std::unique_ptr<TimeSpent> spent(make());
    LogCapture log;
    QVERIFY(load(*spent));
    QVERIFY(log.contains("TimeSpent::loadSpentTime() dtaFrom \"2024-03-01T00:00:00\""));
    QVERIFY(log.contains("aggregate today spent seconds 1200"));
    QVERIFY(log.contains("aggregate this month spent seconds 10200"));
    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("path").toString(), QString("/timers/aggregate"));
    const QList<QPair<QString, QString>> expected {{"per-page", "100"},
                                                   {"page", "1"},
                                                   {"filters[dta_from]", "2024-03-01T00:00:00"},
                                                   {"filters[id_user]", "101"},
                                                   {"mode", "day"}};
    QCOMPARE(queryItems(request), expected);
    // Seeded: 03-01 3600, 03-04 5400, 03-05 1200 (bugs 0, 1800, 300).
    QCOMPARE(spent->todaySeconds(), 1200);
    QCOMPARE(spent->weekSeconds(), 6600);
    QCOMPARE(spent->monthSeconds(), 10200);
    QCOMPARE(spent->todayBugSeconds(), 300);
}

void TestTimeSpent::noRequestDuringARun()
{
    std::unique_ptr<TimeSpent> spent(make());
    spent->onTimerStarted(utc("2024-03-05T09:00:00"));
    QVERIFY(m_service.clearRequests());
    LogCapture log;
    spent->loadSpentTime();
    QTest::qWait(200);
    QCOMPARE(m_service.requests().size(), 0);
    QCOMPARE(log.lines(), QStringList());
    QVERIFY(!spent->aggregateApi()->isBusy());
}

void TestTimeSpent::totalsFollowTheRun()
{
    std::unique_ptr<TimeSpent> spent(make());
    QVERIFY(load(*spent));
    QSignalSpy updated(spent.get(), &TimeSpent::updated);
    spent->onTimerStarted(utc("2024-03-05T09:50:00"));
    QVERIFY(spent->isRunning());
    QCOMPARE(updated.count(), 0);
    spent->updateElapsedTime(600);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(spent->todaySeconds(), 1800);
    QCOMPARE(spent->weekSeconds(), 7200);
    QCOMPARE(spent->monthSeconds(), 10800);

    spent->onTimerStopped(utc("2024-03-05T10:00:00"));
    QCOMPARE(updated.count(), 2);
    QVERIFY(!spent->isRunning());
    QCOMPARE(spent->runningSeconds(), 0);
    QCOMPARE(spent->localIntervals().size(), 1);
    // The run now counts through its interval.
    QCOMPARE(spent->todaySeconds(), 1800);
    QCOMPARE(spent->monthSeconds(), 10800);
    QCOMPARE(spent->todayBugSeconds(), 300);
}

void TestTimeSpent::periodStartsCountWholeIntervals()
{
    // Intervals restored from the cache, without any reply yet.
    const auto pair = [](const QString &start, const QString &end) {
        return QVariantMap {{"start", utc(start)}, {"end", utc(end)}};
    };
    CacheStorage::instance().saveDataAsync(
        CacheStorage::SpentIntervals,
        QVariantList {pair("2024-02-29T22:00:00", "2024-02-29T23:30:00"), // ends in March
                      pair("2024-03-03T10:00:00", "2024-03-03T10:10:00"),
                      pair("2024-03-04T08:00:00", "2024-03-04T08:00:30"),
                      pair("2024-03-04T23:00:00", "2024-03-04T23:20:00"), // today at +01:00
                      pair("2024-03-05T09:00:00", "2024-03-05T08:00:00"), // backwards
                      QVariantMap {{"end", utc("2024-03-05T09:00:00")}}});
    std::unique_ptr<TimeSpent> spent(make());
    QCOMPARE(spent->localIntervals().size(), 6);
    QCOMPARE(spent->todaySeconds(), 1200);
    QCOMPARE(spent->weekSeconds(), 1230);
    QCOMPARE(spent->monthSeconds(), 1830);
    // Asked again with the same period, and after a change of the list.
    QCOMPARE(spent->todaySeconds(), 1200);
    spent->cleanupLocalTimer();
    QCOMPARE(spent->todaySeconds(), 0);
    QCOMPARE(spent->monthSeconds(), 0);
}

void TestTimeSpent::midnightPass()
{
    // A run from 22:00 on Monday at the company's +01:00 into Tuesday.
    setNow("2024-03-04T21:00:00");
    std::unique_ptr<TimeSpent> spent(make());
    QVERIFY(load(*spent));
    spent->onTimerStarted(utc("2024-03-04T21:00:00"));
    setNow("2024-03-04T22:59:59");
    spent->updateElapsedTime(7199);
    QCOMPARE(spent->todaySeconds(), 5400 + 1200 + 7199);
    QVERIFY(spent->localIntervals().isEmpty());

    LogCapture log;
    setNow("2024-03-04T23:00:01");
    spent->updateElapsedTime(7201);
    QVERIFY(log.contains("TimeSpent::resetTotalTimeOnCompanyMidnightPass new day started, "
                         "resetting total time"));
    QVERIFY(log.contains("During time tracking company's midnight passed, reset today's total "
                         "time"));
    QCOMPARE(spent->localIntervals().size(), 1);
    QCOMPARE(spent->localIntervals().first().first, utc("2024-03-04T21:00:00"));
    QCOMPARE(spent->localIntervals().first().second, atOffset("2024-03-04T23:59:59", 3600));
    QCOMPARE(spent->runningSeconds(), 7201);
    // Today restarts at midnight; the week holds the part before it once.
    QCOMPARE(spent->todaySeconds(), 1200);
    QCOMPARE(spent->weekSeconds(), 6600 + 7199);
    spent->updateElapsedTime(7260);
    QCOMPARE(spent->todaySeconds(), 1200 + 59);
    QCOMPARE(spent->weekSeconds(), 6600 + 7199 + 59);
    QCOMPARE(log.count("During time tracking company's midnight passed"), 1);

    setNow("2024-03-04T23:01:00");
    spent->onTimerStopped(m_now);
    QCOMPARE(spent->localIntervals().size(), 2);
    QCOMPARE(spent->localIntervals().last().first, atOffset("2024-03-05T00:00:00", 3600));
    QCOMPARE(spent->todaySeconds(), 1200 + 60);
    QCOMPARE(spent->weekSeconds(), 6600 + 7199 + 60);
}

void TestTimeSpent::replyCoversWhatWasRecordedBeforeItsRequest_data()
{
    QTest::addColumn<QString>("firstStop"); // of a run that stopped before the request
    QTest::addColumn<bool>("runInFlight"); // another run while the reply is on its way
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("today");
    // The service's total of today holds the first run: 1500.
    QTest::newRow("a run stops while the reply is on its way")
        << "2024-03-05T09:05:00" << true << 1 << 1500 + 120;
    // The engine stamps its stops on the service's clock, here ahead of this
    // computer's: the stop still came before the request.
    QTest::newRow("stamped after the request on the service's clock")
        << "2024-03-05T10:05:00" << false << 0 << 1500;
}

void TestTimeSpent::replyCoversWhatWasRecordedBeforeItsRequest()
{
    QFETCH(QString, firstStop);
    QFETCH(bool, runInFlight);
    QFETCH(int, kept);
    QFETCH(int, today);
    std::unique_ptr<TimeSpent> spent(make());
    spent->onTimerStarted(utc("2024-03-05T09:00:00"));
    spent->updateElapsedTime(300);
    spent->onTimerStopped(utc(firstStop));
    const QJsonArray days {QJsonObject {
        {"date", "2024-03-05"},
        {"data", QJsonArray {QJsonObject {{"spent_sec", 1500}, {"spent_sec_bug", 0}}}}}};
    QJsonObject delayed = reply("/timers/aggregate", 200, QJsonObject {{"timers", days}});
    delayed.insert("delayMs", 400);
    QVERIFY(m_service.script(delayed));
    spent->loadSpentTime();
    if (runInFlight) {
        // No event is handled before the reply's: all of this happens while
        // it is on its way.
        setNow("2024-03-05T10:00:01");
        spent->onTimerStarted(m_now);
        spent->updateElapsedTime(120);
        setNow("2024-03-05T10:02:01");
        spent->onTimerStopped(m_now);
    }
    QVERIFY(QTest::qWaitFor([&] { return !spent->aggregateApi()->isBusy(); }, 10000));
    QCOMPARE(spent->localIntervals().size(), kept);
    if (kept)
        QCOMPARE(spent->localIntervals().first().first, utc("2024-03-05T10:00:01"));
    QCOMPARE(spent->todaySeconds(), today);
}

void TestTimeSpent::replyThatIsNotJson()
{
    std::unique_ptr<TimeSpent> spent(make());
    QVERIFY(load(*spent));
    spent->onTimerStarted(utc("2024-03-05T09:00:00"));
    spent->onTimerStopped(utc("2024-03-05T09:10:00"));
    setNow("2024-03-05T10:30:00");
    QVERIFY(m_service.script(htmlReply("/timers/aggregate", 200)));
    QVERIFY(load(*spent));
    // The earlier days stay and hold nothing of the run: the run stays too.
    QCOMPARE(spent->localIntervals().size(), 1);
    QCOMPARE(spent->todaySeconds(), 1200 + 600);
    // The next reply that is read covers it.
    QVERIFY(load(*spent));
    QVERIFY(spent->localIntervals().isEmpty());
    QCOMPARE(spent->todaySeconds(), 1200);
}

void TestTimeSpent::newDayStartAsksAgain()
{
    setNow("2024-03-04T22:30:00"); // 23:30 on Monday at the company
    std::unique_ptr<TimeSpent> spent(make());
    spent->onTimerStarted(m_now);
    spent->onTimerStopped(utc("2024-03-04T22:40:00"));
    QVERIFY(m_service.clearRequests());

    setNow("2024-03-04T23:10:00"); // Tuesday at the company
    LogCapture log;
    spent->onTimerStarted(m_now);
    QVERIFY(log.contains("TimeSpent::onTimerStarted new day started, resetting total time"));
    QVERIFY(QTest::qWaitFor([&] { return m_service.requests().size() == 1; }, 10000));
    // Asked again while the run is open: no new request.
    spent->onTimerStarted(m_now);
    QVERIFY(spent->isRunning());
    spent->onTimerStopped(utc("2024-03-04T23:20:00"));
    QVERIFY(QTest::qWaitFor([&] { return !spent->aggregateApi()->isBusy(); }, 10000));
    log.clear();
    spent->onTimerStarted(utc("2024-03-04T23:30:00"));
    QVERIFY(!log.contains("new day started"));
    QTest::qWait(100);
    QCOMPARE(m_service.requests().size(), 1);
}

void TestTimeSpent::restart()
{
    {
        std::unique_ptr<TimeSpent> spent(make());
        spent->onTimerStarted(utc("2024-03-05T09:00:00"));
        spent->updateElapsedTime(1800);
        setNow("2024-03-05T09:30:00");
        QSignalSpy updated(spent.get(), &TimeSpent::updated);
        // Closing an open run at the end is a stop like any other.
        spent.reset();
        QCOMPARE(updated.count(), 1);
    }
    std::unique_ptr<TimeSpent> again(make());
    QCOMPARE(again->localIntervals().size(), 1);
    QCOMPARE(again->localIntervals().first().second, utc("2024-03-05T09:30:00"));
    QCOMPARE(again->todaySeconds(), 1800);
    QCOMPARE(again->monthSeconds(), 1800);
    setNow("2024-03-05T09:31:00");
    QVERIFY(load(*again));
    QVERIFY(again->localIntervals().isEmpty());
    QCOMPARE(again->todaySeconds(), 1200);
}

void TestTimeSpent::taskTimes_data()
{
    QTest::addColumn<bool>("isBug");
    QTest::newRow("task") << false;
    QTest::newRow("bug") << true;
}

void TestTimeSpent::taskTimes()
{
    QFETCH(bool, isBug);
    std::unique_ptr<TimeSpent> spent(make());
    QVERIFY(load(*spent));
    QCOMPARE(spent->taskSpentTime(), 0);
    QCOMPARE(spent->taskBugTime(), 0);
    Task task(201, -1, QStringLiteral("Review"), nullptr);
    task.setSpentTime(1000);
    task.setBugTime(100);
    task.setBug(isBug);
    spent->setCurrentTask(&task);
    spent->onTimerStarted(utc("2024-03-05T09:00:00"));
    spent->updateElapsedTime(60);
    QCOMPARE(spent->taskSpentTime(), 1060);
    QCOMPARE(spent->taskBugTime(), isBug ? 160 : 100);
    QCOMPARE(spent->todayBugSeconds(), isBug ? 360 : 300);
    spent->onTimerStopped(utc("2024-03-05T09:01:00"));
    QCOMPARE(task.spentTime(), 1060);
    QCOMPARE(task.bugTime(), isBug ? 160 : 100);
    QCOMPARE(spent->taskSpentTime(), 1060);
    QCOMPARE(spent->todayBugSeconds(), 300);

    // Only the current task's updates are passed on.
    QSignalSpy updated(spent.get(), &TimeSpent::updated);
    Task other(202, -1, QStringLiteral("Other"), nullptr);
    spent->onTaskUpdated(&other);
    QCOMPARE(updated.count(), 0);
    spent->onTaskUpdated(&task);
    QCOMPARE(updated.count(), 1);
}

void TestTimeSpent::followsTheEngineAcrossBothMidnights()
{
    // The company is at +01:00: its midnight comes at 23:00 UTC, an hour
    // before the engine splits its timer at midnight UTC.
    Globals::instance().options()->setScreensInterval(0);
    auto owned = std::make_unique<EngineClock>();
    EngineClock *clock = owned.get();
    clock->utc = utc("2024-03-04T22:30:00"); // Monday 23:30 at the company
    TimeManager engine(nullptr, std::move(owned));
    std::unique_ptr<TimeSpent> spent(new TimeSpent(this, [clock] { return clock->utc; }));
    QVERIFY(load(*spent));
    // Wired as the main form wires them.
    connect(&engine, &TimeManager::timerStarted, spent.get(), &TimeSpent::onTimerStarted);
    connect(&engine, &TimeManager::startTimeUpdated, spent.get(), &TimeSpent::onStartTimeUpdated);
    connect(&engine, &TimeManager::timerStopped, spent.get(), &TimeSpent::onTimerStopped);
    connect(&engine, &TimeManager::timerUpdated, spent.get(), &TimeSpent::updateElapsedTime);
    Task task(201, -1, QStringLiteral("Review"), nullptr);
    engine.setCurrentTask(&task);
    spent->setCurrentTask(&task);
    const auto tick = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            clock->utc = clock->utc.addSecs(1);
            clock->mono += 1000;
            engine.onEverySecond();
        }
    };

    // Seeded days of the week: Monday 5400, Tuesday 1200.
    QVERIFY(engine.startTimer(0, clock->utc));
    tick(1800); // 23:00 UTC: the company's Tuesday begins
    QCOMPARE(spent->todaySeconds(), 1200);
    QCOMPARE(spent->weekSeconds(), 6600 + 1799);
    tick(3599); // 23:59:59 UTC
    QCOMPARE(spent->todaySeconds(), 1200 + 3599);
    // The part before the company midnight counts once.
    QCOMPARE(spent->weekSeconds(), 6600 + 1799 + 3599);
    QCOMPARE(spent->taskSpentTime(), 5399);

    // Midnight UTC with input in its second: the engine stops at 23:59:59
    // and starts anew.
    KeyMouseEventsTracker::instance()->incrementKeyCount();
    tick(1);
    QCOMPARE(engine.startTime(), utc("2024-03-05T00:00:00"));
    QCOMPARE(spent->localIntervals().size(), 2);
    QCOMPARE(task.spentTime(), 5399);
    tick(60);
    engine.stopTimer();
    QCOMPARE(spent->localIntervals().last().second, utc("2024-03-05T00:01:00"));
    QCOMPARE(spent->todaySeconds(), 1200 + 3599 + 60);
    QCOMPARE(spent->weekSeconds(), 6600 + 1799 + 3599 + 60);
    QCOMPARE(spent->monthSeconds(), 10200 + 1799 + 3599 + 60);
    QCOMPARE(task.spentTime(), 5399 + 60);
    QCOMPARE(spent->taskSpentTime(), 5399 + 60);
}

QTEST_MAIN(TestTimeSpent)
#include "tst_timespent.moc"
