#include "core/globals.h"
#include "core/options.h"
#include "entities/user.h"
#include "platform/pipewire/waylandcapture.h"
#include "queuefixture.h"
#include "tracking/activitycounter.h"
#include "tracking/screenshotcapture.h"
#include "tracking/task.h"
#include "tracking/timemanager.h"
#include "tracking/timer.h"
#include "tracking/x11screengrabber.h"

#include <QFutureWatcher>
#include <QJsonObject>
#include <QPixmap>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

// A clock the test moves by hand; the computer "sleeps" when only the
// wall and boot clocks move.
class FakeClock : public TimeManagerClock
{
public:
    QDateTime utc = QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC);
    qint64 mono = 1000000;
    qint64 boot = 5000000;
    QDateTime utcNow() const override { return utc; }
    qint64 monotonicMs() const override { return mono; }
    qint64 boottimeMs() const override { return boot; }
    void advance(qint64 ms)
    {
        utc = utc.addMSecs(ms);
        mono += ms;
        boot += ms;
    }
};

QDateTime at(int h, int m, int s, const QDate &d = QDate(2026, 3, 10))
{
    return QDateTime(d, QTime(h, m, s), Qt::UTC);
}

// Input counts a test sets by hand.
class FakeActivity : public ActivityCounter
{
public:
    int keys = 0;
    int mice = 0;
    int countResets = 0;
    int totalResets = 0;
    int keyCount() const override { return keys; }
    int mouseCount() const override { return mice; }
    void resetCounts() override
    {
        keys = mice = 0;
        ++countResets;
    }
    qint64 keyboardKeystrokes() const override { return 17; }
    qint64 mouseClicks() const override { return 4; }
    int mouseCursorDistance() const override { return 250; }
    int mouseWheelDistance() const override { return 12; }
    int mouseCursorDistanceNorm() const override { return 25; }
    int mouseWheelDistanceNorm() const override { return 1; }
    void resetTotals() override { ++totalResets; }
};

// Grabs through another grabber, and holds the worker's job until released:
// the tick must have returned long before.
class GatedGrabber : public ScreenGrabber
{
public:
    explicit GatedGrabber(std::unique_ptr<ScreenGrabber> inner)
        : m_inner(std::move(inner))
    { }
    Job grab() override
    {
        grabThread = QThread::currentThread();
        Job job = m_inner->grab();
        if (!job)
            return {};
        return [this, job] {
            jobThread = QThread::currentThread();
            gate.acquire();
            return job();
        };
    }
    QSemaphore gate;
    std::atomic<QThread *> grabThread {nullptr};
    std::atomic<QThread *> jobThread {nullptr};

private:
    std::unique_ptr<ScreenGrabber> m_inner;
};

// What the service took, in order: "start:" and "stop:" with the time of
// day, a run of activity minutes as "minutes:" with their number.
QStringList serviceRoad(FakeService &service)
{
    QStringList road;
    int minutes = 0;
    const auto endMinutes = [&] {
        if (minutes > 0)
            road << QStringLiteral("minutes:%1").arg(minutes);
        minutes = 0;
    };
    for (const QJsonValue &entry : QueueFixture::timerLog(service)) {
        const QJsonObject object = entry.toObject();
        const QString action = object.value("action").toString();
        const QJsonObject body = object.value("body").toObject();
        if (action == "activity") {
            ++minutes;
            continue;
        }
        endMinutes();
        if (action == "start")
            road << "start:" + body.value("dta_start").toString().section(' ', 1);
        else if (action == "stop")
            road << "stop:" + body.value("dta_end").toString().section(' ', 1);
    }
    endMinutes();
    return road;
}

} // namespace

class TestTimeManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startWhileRunningAndStopWhileStopped();
    void refusesStartWithoutTask();
    void tenSecondRule_data();
    void tenSecondRule();
    void activityMinutes();
    void idleNotice();
    void overworkReplacesTimerUpdates();
    void midnightSplit_data();
    void midnightSplit();
    void suspend_data();
    void suspend();
    void screenshotSchedule();
    void x11ShotIsEncodedBesideTheTick();
    void changeBugSplitsTheTimer();
    void changeBugWhileStoppedOnlyToggles();
    void stopAskedNowWithALateTick_data();
    void stopAskedNowWithALateTick();
    void currentTaskSignal();
    void actionsReachTheServiceInOrder();
    void idleStopAfterARestart();
    void idleAcrossMidnight_data();
    void idleAcrossMidnight();
    // Last: it turns the process into a Wayland session.
    void waylandScreenshots_data();
    void waylandScreenshots();

private:
    void tick(int seconds);
    // A new engine with this grabber (the session's own when null).
    void remake(std::unique_ptr<ScreenGrabber> grabber, ActivityCounter *activity = nullptr);
    // A screenshot is on its way to the worker or back.
    bool capturing() const;
    FakeService m_service;
    FakeClock *m_clock = nullptr;
    TimeManager *m_tm = nullptr;
    Task *m_task = nullptr;
    FakeActivity m_input;
};

void TestTimeManager::initTestCase()
{
    QueueFixture::setUpProcess();
    QVERIFY2(QueueFixture::useNewSession(m_service), qPrintable(m_service.errorString()));
}

void TestTimeManager::init()
{
    QueueFixture::clearTable();
    Globals::instance().options()->setScreensInterval(0); // no shots unless a test asks
    m_task = new Task(7, 42, QStringLiteral("write tests"), nullptr);
    remake(nullptr);
}

void TestTimeManager::remake(std::unique_ptr<ScreenGrabber> grabber, ActivityCounter *activity)
{
    delete m_tm;
    auto clock = std::make_unique<FakeClock>();
    m_clock = clock.get();
    m_tm = new TimeManager(nullptr, std::move(clock), std::move(grabber), activity);
    m_tm->setCurrentTask(m_task);
}

bool TestTimeManager::capturing() const
{
    const auto watchers = m_tm->findChildren<QFutureWatcherBase *>();
    return std::any_of(watchers.begin(), watchers.end(),
                       [](const QFutureWatcherBase *w) { return !w->isFinished(); });
}

void TestTimeManager::cleanup()
{
    // A held picture of a failed row is let go, so that its worker ends.
    if (qgetenv("TAVO_TEST_CAPTURE") == "held")
        qputenv("TAVO_TEST_CAPTURE", "image");
    delete m_tm;
    delete m_task;
    m_tm = nullptr;
}

void TestTimeManager::tick(int seconds)
{
    for (int i = 0; i < seconds; ++i) {
        m_clock->advance(1000);
        m_tm->onEverySecond();
    }
}

void TestTimeManager::startWhileRunningAndStopWhileStopped()
{
    QSignalSpy started(m_tm, &TimeManager::timerStarted);
    QSignalSpy stopped(m_tm, &TimeManager::timerStopped);
    m_tm->stopTimer();
    QCOMPARE(stopped.count(), 0);
    QVERIFY(m_tm->startTimer(0, at(9, 0, 0)));
    QVERIFY(Globals::instance().isTracking());
    QVERIFY(m_tm->startTimer(0, at(9, 30, 0)));
    QCOMPARE(started.count(), 2);
    QCOMPARE(started.last().first().toDateTime(), at(9, 0, 0));
    tick(5);
    m_tm->stopTimer();
    QCOMPARE(stopped.last().first().toDateTime(), at(9, 0, 5));
    QCOMPARE(m_tm->lastStopTime(), at(9, 0, 5));
    QVERIFY(!Globals::instance().isTracking());
}

void TestTimeManager::refusesStartWithoutTask()
{
    m_tm->setCurrentTask(nullptr);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no valid current task"));
    QVERIFY(!m_tm->startTimer(0, at(9, 0, 0)));
    QVERIFY(!m_tm->isRunning());
}

void TestTimeManager::tenSecondRule_data()
{
    QTest::addColumn<int>("offset"); // start relative to the last stop, seconds
    QTest::addColumn<bool>("starts");
    QTest::addColumn<int>("startAfterStop");
    QTest::newRow("later") << 30 << true << 30;
    QTest::newRow("same second") << 0 << true << 1;
    QTest::newRow("10 s before") << -10 << true << 1;
    QTest::newRow("11 s before") << -11 << false << 0;
}

void TestTimeManager::tenSecondRule()
{
    QFETCH(int, offset);
    QFETCH(bool, starts);
    QFETCH(int, startAfterStop);
    QVERIFY(m_tm->startTimer(0, at(9, 0, 0)));
    tick(100);
    m_tm->stopTimer();
    const QDateTime stop = m_tm->lastStopTime();
    QSignalSpy incorrect(m_tm, &TimeManager::incorrectStartTime);
    if (!starts)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("too big time difference"));
    QCOMPARE(m_tm->startTimer(0, stop.addSecs(offset)), starts);
    QCOMPARE(m_tm->isRunning(), starts);
    if (starts) {
        QCOMPARE(m_tm->startTime(), stop.addSecs(startAfterStop));
    } else {
        QCOMPARE(incorrect.count(), 1);
        QCOMPARE(incorrect.first().at(1).toDateTime(), stop);
        QVERIFY(!Globals::instance().isTracking());
    }
}

// The engine reads the counter and the options it was given.
void TestTimeManager::activityMinutes()
{
    QVERIFY(QueueFixture::useNewSession(m_service));
    FakeActivity activity;
    User user;
    Options options(&user);
    options.setScreensInterval(0);
    Globals::instance().options()->setScreensInterval(1); // not the engine's options
    delete m_tm;
    auto clock = std::make_unique<FakeClock>();
    m_clock = clock.get();
    m_tm = new TimeManager(nullptr, std::move(clock), nullptr, &activity, &options);
    m_tm->setCurrentTask(m_task);
    QSignalSpy shots(m_tm, &TimeManager::screenshotGrabbed);

    QVERIFY(m_tm->startTimer(0, QueueFixture::kBase));
    const int resetsAtStart = activity.countResets;
    for (int s = 1; s <= 60; ++s) {
        if (s % 2 == 0)
            activity.keys = 3; // keys in 30 of the 60 seconds
        activity.mice = 1;
        tick(1);
    }
    QCOMPARE(m_tm->elapsedSeconds(), 60);
    QCOMPARE(activity.countResets - resetsAtStart, 60); // every tick starts a new second
    QCOMPARE(activity.totalResets, 1); // the minute went out
    QVERIFY(!capturing());
    QCOMPARE(shots.count(), 0);
    Globals::instance().options()->setScreensInterval(0);

    QVERIFY(QueueFixture::drain(m_tm->actionQueue()));
    const QJsonArray log = QueueFixture::timerLog(m_service);
    QCOMPARE(log.size(), 2);
    const QJsonObject minute = log.at(1).toObject().value("body").toObject();
    QCOMPARE(minute.value("keyboard").toInt(), 50);
    QCOMPARE(minute.value("mouse").toInt(), 100);
    QCOMPARE(minute.value("keyboard_keystrokes").toInt(), 17);
    QCOMPARE(minute.value("mouse_clicks").toInt(), 4);
    QCOMPARE(minute.value("mouse_cursor_distance").toInt(), 250);
    QCOMPARE(minute.value("mouse_wheel_distance_norm").toInt(), 1);
}

void TestTimeManager::idleNotice()
{
    QVERIFY(m_tm->startTimer(0, at(9, 0, 0)));
    QSignalSpy idle(m_tm, &TimeManager::idleTimeout);
    tick(300);
    QCOMPARE(idle.count(), 0); // exactly 300000 ms is not yet idle
    tick(1);
    QCOMPARE(idle.count(), 1);
    QCOMPARE(idle.first().first().toDateTime(), at(9, 0, 0));
    tick(300);
    QCOMPARE(idle.count(), 1);
    tick(1);
    QCOMPARE(idle.count(), 2);
}

void TestTimeManager::overworkReplacesTimerUpdates()
{
    QVERIFY(m_tm->startTimer(0, at(1, 0, 0)));
    QSignalSpy over(m_tm, &TimeManager::overworkTimeout);
    QSignalSpy updated(m_tm, &TimeManager::timerUpdated);
    tick(28800); // exactly eight hours is not yet overwork
    QCOMPARE(over.count(), 0);
    updated.clear();
    tick(3);
    QCOMPARE(over.count(), 3);
    QCOMPARE(updated.count(), 0);
}

void TestTimeManager::midnightSplit_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("stop"); // invalid: tick across midnight instead
    QTest::addColumn<QDateTime>("newStart");
    QTest::addColumn<int>("elapsed");
    QTest::newRow("tick across midnight")
        << at(23, 59, 50) << QDateTime() << at(0, 0, 0, QDate(2026, 3, 11)) << 5;
    QTest::newRow("stop two days later") << at(23, 0, 0) << at(10, 0, 0, QDate(2026, 3, 12))
                                         << at(0, 0, 0, QDate(2026, 3, 12)) << 36000;
}

void TestTimeManager::midnightSplit()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, stop);
    QFETCH(QDateTime, newStart);
    QFETCH(int, elapsed);
    remake(nullptr, &m_input);
    QVERIFY(m_tm->startTimer(0, start));
    QSignalSpy stopped(m_tm, &TimeManager::timerStopped);
    QSignalSpy started(m_tm, &TimeManager::timerStarted);
    if (stop.isValid()) {
        m_tm->stopTimer(stop);
    } else {
        for (int s = 0; s < 15; ++s) { // a user at work: input in every second
            m_input.keys = 1;
            tick(1);
        }
    }
    // One split: the old timer ends at 23:59:59 of its own date, the new one
    // starts at 00:00:00 of the current date with the seconds since then.
    QCOMPARE(stopped.first().first().toDateTime(),
             QDateTime(start.date(), QTime(23, 59, 59), Qt::UTC));
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toDateTime(), newStart);
    if (stop.isValid()) {
        QCOMPARE(stopped.count(), 2);
        QCOMPARE(stopped.last().first().toDateTime(), stop);
        QVERIFY(!m_tm->isRunning());
    } else {
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(m_tm->elapsedSeconds(), elapsed);
        QVERIFY(m_tm->isRunning());
    }
}

void TestTimeManager::suspend_data()
{
    QTest::addColumn<qint64>("monoGap");
    QTest::addColumn<qint64>("wallGap");
    QTest::addColumn<qint64>("bootGap");
    QTest::addColumn<bool>("detected");
    QTest::newRow("frozen loop") << qint64(20000) << qint64(20000) << qint64(20000) << true;
    QTest::newRow("real suspend: monotonic stood still")
        << qint64(1000) << qint64(3600000) << qint64(3600000) << true;
    QTest::newRow("clock changed only") << qint64(1000) << qint64(3600000) << qint64(1000) << false;
    QTest::newRow("slow tick") << qint64(4000) << qint64(4000) << qint64(4000) << false;
}

void TestTimeManager::suspend()
{
    QFETCH(qint64, monoGap);
    QFETCH(qint64, wallGap);
    QFETCH(qint64, bootGap);
    QFETCH(bool, detected);
    QVERIFY(m_tm->startTimer(0, at(9, 0, 0)));
    tick(10);
    QSignalSpy suspended(m_tm, &TimeManager::suspendDetected);
    QSignalSpy updated(m_tm, &TimeManager::timerUpdated);
    m_clock->mono += monoGap;
    m_clock->utc = m_clock->utc.addMSecs(wallGap);
    m_clock->boot += bootGap;
    m_tm->onEverySecond();
    QCOMPARE(suspended.count(), detected ? 1 : 0);
    QCOMPARE(updated.count(), detected ? 0 : 1);
    if (detected) {
        const QDateTime now = at(9, 0, 10).addMSecs(monoGap / 1000 * 1000);
        QCOMPARE(suspended.first().first().toDateTime(), now.addMSecs(-monoGap));
    }
}

void TestTimeManager::screenshotSchedule()
{
    Options *options = Globals::instance().options();
    options->setScreensInterval(60);
    QVERIFY(m_tm->startTimer(0, at(9, 0, 0)));
    QSignalSpy grabbed(m_tm, &TimeManager::screenshotGrabbed);
    // Whether a shot was taken at the last tick; each arrives beside it.
    const auto shotTaken = [&] {
        if (!capturing())
            return false;
        return QTest::qWaitFor([&] { return !capturing(); }, 10000);
    };
    tick(59);
    QVERIFY(!shotTaken());
    tick(1);
    QVERIFY(shotTaken()); // 60 s
    tick(59);
    QVERIFY(!shotTaken());
    tick(1);
    QVERIFY(shotTaken()); // 120 s
    tick(10);
    options->setScreensInterval(100); // at 130 s: next multiple of 100
    tick(50);
    QVERIFY(!shotTaken()); // nothing at 180 s
    tick(19);
    QVERIFY(!shotTaken());
    tick(1);
    QVERIFY(shotTaken()); // 200 s
    QCOMPARE(grabbed.count(), 3);
    options->setScreensInterval(0);
    tick(200);
    QVERIFY(!capturing());
    QCOMPARE(grabbed.count(), 3);
}

// The X11 grab happens in the tick, on the GUI thread; the drawing, scaling
// and JPEG encoding do not: the tick returns while they wait.
void TestTimeManager::x11ShotIsEncodedBesideTheTick()
{
    auto gated = std::make_unique<GatedGrabber>(std::make_unique<X11ScreenGrabber>());
    GatedGrabber *grabber = gated.get();
    remake(std::move(gated));
    Options *options = Globals::instance().options();
    options->setScreensInterval(60);
    options->setScreensQuality(240);
    QVERIFY(m_tm->startTimer(0, at(9, 0, 0)));
    QSignalSpy shots(m_tm, &TimeManager::screenshotGrabbed);
    QSignalSpy ticks(m_tm, &TimeManager::timerUpdated);
    tick(60);
    QCOMPARE(ticks.count(), 60);
    QCOMPARE(grabber->grabThread.load(), QThread::currentThread());
    QVERIFY(capturing());
    QTRY_VERIFY(grabber->jobThread.load() != nullptr);
    QVERIFY(grabber->jobThread.load() != QThread::currentThread());
    QCoreApplication::processEvents();
    QCOMPARE(shots.count(), 0); // held with its job: not yet encoded

    grabber->gate.release();
    QTRY_COMPARE(shots.count(), 1);
    const QPixmap picture = shots.first().first().value<QPixmap>();
    const QSize desktop = ScreenshotCapture::currentScene().desktop.size();
    QCOMPARE(picture.height(), 240);
    QCOMPARE(picture.width(), qRound(desktop.width() * 240.0 / desktop.height()));
}

void TestTimeManager::changeBugSplitsTheTimer()
{
    QVERIFY(m_tm->startTimer(0, at(9, 0, 0)));
    tick(30);
    QSignalSpy stopped(m_tm, &TimeManager::timerStopped);
    QSignalSpy started(m_tm, &TimeManager::timerStarted);
    const bool bug = m_task->isBug();
    m_tm->changeBug();
    QCOMPARE(stopped.first().first().toDateTime(), at(9, 0, 30));
    QCOMPARE(started.first().first().toDateTime(), at(9, 0, 31));
    QCOMPARE(m_task->isBug(), !bug);
    QCOMPARE(m_tm->currentTimer()->isBug(), !bug);
}

void TestTimeManager::changeBugWhileStoppedOnlyToggles()
{
    QSignalSpy started(m_tm, &TimeManager::timerStarted);
    const bool bug = m_task->isBug();
    m_tm->changeBug();
    QCOMPARE(m_task->isBug(), !bug);
    QCOMPARE(started.count(), 0);
    QVERIFY(!m_tm->isRunning());
}

void TestTimeManager::stopAskedNowWithALateTick_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("heldMs"); // the tick's lateness when the stop is asked for
    QTest::addColumn<bool>("bug"); // the stop of a change of the bug flag
    // "start:" and "stop:" with the service's times, in the order it got them.
    QTest::addColumn<QStringList>("sent");
    const QDate d = QDate(2026, 3, 10);
    QTest::newRow("tick on time") << at(9, 0, 0, d) << 5 << 0 << false
                                  << QStringList {"start:09:00:00", "stop:09:00:05"};
    QTest::newRow("running second not yet whole")
        << at(9, 0, 0, d) << 5 << 999 << false << QStringList {"start:09:00:00", "stop:09:00:05"};
    QTest::newRow("tick 3.4 s late")
        << at(9, 0, 0, d) << 5 << 3400 << false << QStringList {"start:09:00:00", "stop:09:00:08"};
    QTest::newRow("bug change, tick 3.4 s late")
        << at(9, 0, 0, d) << 5 << 3400 << true
        << QStringList {"start:09:00:00", "stop:09:00:08", "start:09:00:09"};
    // The late tick had not yet crossed midnight: the stop splits the timer.
    QTest::newRow("late tick across midnight")
        << at(23, 59, 58, d) << 1 << 2500 << false
        << QStringList {"start:23:59:58", "stop:23:59:59", "start:00:00:00", "stop:00:00:01"};
}

// A stop asked for now ends the timer at that moment on the engine's clock,
// however late the last tick was; a tick afterwards counts nothing more.
void TestTimeManager::stopAskedNowWithALateTick()
{
    QFETCH(QDateTime, start);
    QFETCH(int, ticks);
    QFETCH(int, heldMs);
    QFETCH(bool, bug);
    QFETCH(QStringList, sent);
    QVERIFY(QueueFixture::useNewSession(m_service));
    QSignalSpy stopped(m_tm, &TimeManager::timerStopped);
    QVERIFY(m_tm->startTimer(0, start));
    tick(ticks);
    m_clock->advance(heldMs);
    if (bug)
        m_tm->changeBug();
    else
        m_tm->stopTimer();
    m_tm->onEverySecond(); // the late tick, run after the stop
    QVERIFY(!stopped.isEmpty());
    const QString lastStop = sent.filter("stop:").last().section(':', 1);
    QCOMPARE(stopped.last().first().toDateTime().time().toString("HH:mm:ss"), lastStop);
    QCOMPARE(m_tm->lastStopTime().time().toString("HH:mm:ss"), lastStop);
    if (bug)
        m_tm->stopTimer(m_tm->startTime()); // its start is all the second timer has
    QVERIFY(QueueFixture::drain(m_tm->actionQueue()));

    QStringList got = serviceRoad(m_service);
    if (bug)
        got.removeLast();
    QCOMPARE(got, sent);
}

void TestTimeManager::currentTaskSignal()
{
    QSignalSpy changed(m_tm, &TimeManager::currentTaskChanged);
    m_tm->setCurrentTask(m_task);
    QCOMPARE(changed.count(), 0);
    m_tm->setCurrentTask(nullptr);
    QCOMPARE(changed.count(), 1);
}

void TestTimeManager::actionsReachTheServiceInOrder()
{
    QVERIFY(QueueFixture::useNewSession(m_service));
    Globals::instance().options()->setScreensInterval(60);
    QSignalSpy sent(m_tm, &TimeManager::timersSentToServer);
    QSignalSpy shots(m_tm, &TimeManager::screenshotGrabbed);
    QVERIFY(m_tm->startTimer(0, QueueFixture::kBase));
    tick(61);
    QTRY_COMPARE(shots.count(), 1); // taken beside the tick
    m_tm->stopTimer();
    QTRY_VERIFY_WITH_TIMEOUT(sent.count() > 0, 20000);
    const QStringList summary = QueueFixture::logSummary(m_service);
    QCOMPARE(summary.size(), 4);
    const QString id = summary.first().section(':', 1);
    QVERIFY(id.toInt() > 0);
    // Everything of the timer, in order, under the id the service gave it.
    QCOMPARE(summary,
             QStringList({"start:" + id, "activity:" + id, "screenshot:" + id, "stop:" + id}));
}

// The idle notice came, then the timer was restarted (here by a change of
// the bug flag) and ran on while the question waited; "No" stops at the idle
// start, which lies before the new timer's start. The service gets the new
// timer ending with its last minute, not before its start.
void TestTimeManager::idleStopAfterARestart()
{
    QVERIFY(QueueFixture::useNewSession(m_service));
    QSignalSpy idle(m_tm, &TimeManager::idleTimeout);
    QSignalSpy sent(m_tm, &TimeManager::timersSentToServer);
    QSignalSpy stopped(m_tm, &TimeManager::timerStopped);
    QVERIFY(m_tm->startTimer(0, at(9, 0, 0)));
    tick(301);
    QCOMPARE(idle.count(), 1);
    const QDateTime idleStart = idle.first().first().toDateTime();
    QCOMPARE(idleStart, at(9, 0, 0));
    m_tm->changeBug();
    QCOMPARE(m_tm->startTime(), at(9, 5, 2));
    tick(120);
    m_tm->stopTimer(idleStart);
    QCOMPARE(stopped.last().first().toDateTime(), at(9, 7, 2));
    QTRY_VERIFY_WITH_TIMEOUT(sent.count() > 0, 20000);

    QJsonArray second;
    for (const QJsonValue &entry : QueueFixture::timerLog(m_service)) {
        if (entry.toObject().value("id_timer").toInt() == 813)
            second.append(entry);
    }
    QCOMPARE(second.size(), 4); // start, two minutes, stop
    const QJsonObject start = second.first().toObject().value("body").toObject();
    const QJsonObject stop = second.last().toObject().value("body").toObject();
    QCOMPARE(start.value("dta_start").toString(), QString("2026-03-10 09:05:02"));
    QCOMPARE(stop.value("dta_end").toString(), QString("2026-03-10 09:07:02"));
    for (int i = 1; i < 3; ++i) {
        const QString minute
            = second.at(i).toObject().value("body").toObject().value("dta").toString();
        QVERIFY(minute <= stop.value("dta_end").toString());
    }
}

void TestTimeManager::idleAcrossMidnight_data()
{
    QTest::addColumn<QDateTime>("lastInput"); // input in every second up to it
    QTest::addColumn<QDateTime>("resume"); // input again (invalid: none)
    QTest::addColumn<QDateTime>("until"); // the engine's time of the answer
    QTest::addColumn<QString>("answer"); // "no", "yes" or none
    QTest::addColumn<QDateTime>("idleFrom"); // the notice's idle start
    QTest::addColumn<QStringList>("sent");
    const auto day = [](int h, int m, int s) {
        return at(h, m, s);
    };
    const auto next = [](int h, int m, int s) {
        return at(h, m, s, QDate(2026, 3, 11));
    };
    // The timer runs from 23:50:00; the midnight tick sends no minute of its
    // own day once the user is away.
    QTest::newRow("away from 23:57, no")
        << day(23, 57, 0) << QDateTime() << next(0, 2, 1) << "no" << day(23, 57, 0)
        << QStringList {"start:23:50:00", "minutes:9", "stop:23:57:00"};
    QTest::newRow("away from 23:57, yes")
        << day(23, 57, 0) << QDateTime() << next(0, 2, 1) << "yes" << day(23, 57, 0)
        << QStringList {"start:23:50:00", "minutes:9", "stop:23:59:59",
                        "start:00:00:00", "minutes:2", "stop:00:02:06"};
    QTest::newRow("back at 00:01")
        << day(23, 57, 0) << next(0, 1, 0) << next(0, 1, 0) << QString() << QDateTime()
        << QStringList {"start:23:50:00", "minutes:9", "stop:23:59:59",
                        "start:00:00:00", "minutes:1", "stop:00:01:05"};
    // The question came before midnight and is answered after it.
    QTest::newRow("asked at 23:58, no at 00:00:30")
        << day(23, 53, 0) << QDateTime() << next(0, 0, 30) << "no" << day(23, 53, 0)
        << QStringList {"start:23:50:00", "minutes:9", "stop:23:53:00"};
    QTest::newRow("asked at 23:58, yes at 00:00:30")
        << day(23, 53, 0) << QDateTime() << next(0, 0, 30) << "yes" << day(23, 53, 0)
        << QStringList {"start:23:50:00", "minutes:9", "stop:23:59:59", "start:00:00:00",
                        "stop:00:00:35"};
    // Input in the midnight second: the split is at once, and the idle time
    // after it belongs to the new day.
    QTest::newRow("input at midnight, then away, no")
        << next(0, 0, 0) << QDateTime() << next(0, 5, 1) << "no" << next(0, 0, 0)
        << QStringList {"start:23:50:00", "minutes:9", "stop:23:59:59",
                        "start:00:00:00", "minutes:5", "stop:00:00:00"};
}

// The idle question answered "No" stops the timer at the idle start, also
// when that lies on the day before a midnight passed meanwhile: none of the
// idle minutes is tracked. "Yes" or input back splits the timer at midnight
// as usual, and its minutes since midnight are caught up.
void TestTimeManager::idleAcrossMidnight()
{
    QFETCH(QDateTime, lastInput);
    QFETCH(QDateTime, resume);
    QFETCH(QDateTime, until);
    QFETCH(QString, answer);
    QFETCH(QDateTime, idleFrom);
    QFETCH(QStringList, sent);
    QVERIFY(QueueFixture::useNewSession(m_service));
    remake(nullptr, &m_input);
    QSignalSpy idle(m_tm, &TimeManager::idleTimeout);
    QVERIFY(m_tm->startTimer(0, at(23, 50, 0)));
    while (m_tm->currentTime() < until) {
        const QDateTime second = m_tm->currentTime().addSecs(1);
        if (second <= lastInput || second == resume)
            m_input.keys = 1;
        tick(1);
    }
    QCOMPARE(m_tm->currentTime(), until);
    QCOMPARE(idle.size(), idleFrom.isValid() ? 1 : 0);
    if (idleFrom.isValid())
        QCOMPARE(idle.first().first().toDateTime(), idleFrom);

    if (answer == "no")
        m_tm->stopTimer(idle.first().first().toDateTime());
    else if (answer == "yes")
        m_tm->keepIdleTime();
    if (m_tm->isRunning()) {
        tick(5);
        m_tm->stopTimer();
    }
    QVERIFY(QueueFixture::drain(m_tm->actionQueue()));
    QCOMPARE(serviceRoad(m_service), sent);
    QCOMPARE(QueueFixture::rowCount(), 0);
}

void TestTimeManager::waylandScreenshots_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("stopWhileCapturing");
    QTest::addColumn<bool>("grabbed");
    QTest::newRow("image") << QByteArray("image") << false << true;
    QTest::newRow("null image") << QByteArray("null") << false << false;
    // The plug-in holds the picture until the test lets it go: the checks
    // below run while the worker is still busy, however slow the machine.
    QTest::newRow("held") << QByteArray("held") << false << true;
    QTest::newRow("held, timer stopped meanwhile") << QByteArray("held") << true << false;
}

void TestTimeManager::waylandScreenshots()
{
    QFETCH(QByteArray, mode);
    QFETCH(bool, stopWhileCapturing);
    QFETCH(bool, grabbed);
    Globals::instance().setWayland();
    remake(nullptr); // the engine picks the session's grabber when it is made
    WaylandCapture::setPluginPath(QStringLiteral(TEST_PLUGIN));
    qputenv("TAVO_TEST_CAPTURE", mode);
    qunsetenv("TAVO_TEST_SHOT_STATE");
    Options *options = Globals::instance().options();
    options->setScreensInterval(60);
    options->setScreensQuality(480);
    QVERIFY(m_tm->startTimer(0, at(9, 0, 0)));
    QSignalSpy shots(m_tm, &TimeManager::screenshotGrabbed);
    QSignalSpy ticks(m_tm, &TimeManager::timerUpdated);
    if (mode == "null")
        QTest::ignoreMessage(QtWarningMsg, "Screenshot::takeScreenShotWayland ERROR");
    tick(61);
    // The capture runs beside the tick: the engine went on at once, and the
    // picture arrives through the event loop.
    QCOMPARE(ticks.count(), 61);
    QCOMPARE(shots.count(), 0);
    QVERIFY(capturing());
    if (mode == "held") {
        QTRY_COMPARE(qgetenv("TAVO_TEST_SHOT_STATE"), QByteArray("held"));
        QVERIFY(capturing());
        QCOMPARE(shots.count(), 0);
    }
    if (stopWhileCapturing)
        m_tm->stopTimer();
    if (mode == "held")
        qputenv("TAVO_TEST_CAPTURE", "image"); // the picture may come now
    QVERIFY(QTest::qWaitFor([&] { return !capturing(); }, 10000));
    QCOMPARE(shots.count(), grabbed ? 1 : 0);
    if (grabbed) // the plug-in's 200x100 picture at the company's height
        QCOMPARE(shots.first().first().value<QPixmap>().size(), QSize(960, 480));
}

QTEST_MAIN(TestTimeManager)
#include "tst_timemanager.moc"
