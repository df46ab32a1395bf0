#include "timemanager.h"

#include "core/globals.h"
#include "core/options.h"
#include "core/settingswriter.h"
#include "entities/requests/usersprofileapi.h"
#include "tracking/activityminute.h"
#include "tracking/keymouseeventstracker.h"
#include "tracking/screengrabberfactory.h"
#include "tracking/task.h"
#include "tracking/timer.h"

#include <QDebug>

namespace {

constexpr int kSecondsPerMinute = 60;

const QString kTimeDiffGroup = QStringLiteral("TimeManager");
const QString kTimeDiffKey = QStringLiteral("timeDiff");

int activityPercent(int seconds)
{
    return qBound(0, seconds * 100 / kSecondsPerMinute, 100);
}

} // namespace

TimeManager::TimeManager(QObject *parent, std::unique_ptr<TimeManagerClock> clock,
                         std::unique_ptr<ScreenGrabber> grabber, ActivityCounter *activity,
                         Options *options)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : std::make_unique<TimeManagerClock>())
    , m_grabber(grabber ? std::move(grabber)
                        : ScreenGrabberFactory::forSession(Globals::instance().isWayland()))
    , m_activity(activity ? activity : KeyMouseEventsTracker::instance())
    , m_options(options ? options : Globals::instance().options())
    , m_currentTimer(new Timer(this))
{
    loadTimeDiff();
    m_tickTimer.setInterval(1000);
    connect(&m_tickTimer, &QTimer::timeout, this, &TimeManager::onEverySecond);
    // Refusals are spread over the engine's time, as its actions are.
    m_actionQueue.setClock([this] { return m_clock->utcNow(); });

    connect(&m_actionQueue, &ActionQueue::queueEmpty, this, [this] {
        if (!m_running)
            emit timersSentToServer();
    });
    connect(&m_actionQueue, &ActionQueue::instantScreenshotDone, this,
            &TimeManager::onInstantScreenshotDone);
    connect(&m_actionQueue, &ActionQueue::timerCreated, this, &TimeManager::timerCreated);
    connect(&m_actionQueue, &ActionQueue::restartTaskTimer, this, [this] {
        if (!m_running)
            return;
        stopTimer();
        startTimer(0);
    });
    m_actionQueue.stopTimerLeftRunning();
    m_actionQueue.checkNextActionInQueue();
}

TimeManager::~TimeManager()
{
    stopTimer();
    storeTimeDiff();
}

qint64 TimeManager::sinceMs(qint64 startMs) const
{
    return startMs < 0 ? 0 : m_clock->monotonicMs() - startMs;
}

QDateTime TimeManager::currentTime() const
{
    return m_startTime.addSecs(m_elapsedSeconds);
}

// The engine's time at this moment rather than at the last tick, which a
// busy event loop may have held back by seconds: the same monotonic clock
// and whole seconds as the tick, so a stop asked for now ends the timer
// where it was asked for and the tick after it finds nothing to count twice.
QDateTime TimeManager::timeNow()
{
    updateElapsed();
    return currentTime();
}

// --- Start and stop ------------------------------------------------------

bool TimeManager::startTimer(int secondsElapsedOnStart, const QDateTime &startTime)
{
    if (m_running) {
        emit timerStarted(m_startTime);
        return true;
    }
    // A timer belongs to a task: without one there is nothing to track.
    if (!m_currentTask || !m_currentTask->isValid()) {
        qWarning() << "TimeManager::startTimer: no valid current task, not started";
        return false;
    }
    m_startTime = startTime.isValid() ? startTime.toUTC() : m_clock->utcNow();

    if (m_lastStopTime.isValid()) {
        const qint64 d = m_lastStopTime.secsTo(m_startTime);
        if (d < -10) {
            qWarning() << "TimeManager::startTimer: can't start timer, too big time difference: "
                       << d;
            emit incorrectStartTime(startTime, m_lastStopTime);
            return false;
        }
        if (d <= 0) {
            m_startTime = m_lastStopTime.addSecs(1);
            qInfo() << "TimeManager::startTimer - m_startTime was adjusted to " << (1 - d)
                    << "seconds";
        }
    }

    Globals::instance().setTracking(true);
    m_running = true;
    m_tickTimer.start();
    m_lastWallClock = m_clock->utcNow();
    const qint64 now = m_clock->monotonicMs();
    m_suspendClockMs = m_elapsedClockMs = m_idleClockMs = m_overworkClockMs = now;
    const qint64 boot = m_clock->boottimeMs();
    m_sleepGapMs = boot < 0 ? -1 : boot - now;
    m_secondsOnStart = secondsElapsedOnStart;
    m_nextActivityMinute = 1;
    m_lastMinuteTime = QDateTime();
    m_nextScreenshotIndex = 1;
    updateElapsed();
    m_keySeconds = m_mouseSeconds = 0;
    m_activity->resetCounts();

    m_currentTimer->clear();
    m_currentTimer->fillFromTask(*m_currentTask);
    m_startPending = true;
    m_splitHeld = false;

    if (startTime.isValid())
        saveStarted(0);
    else
        updateServerTimeDifference();

    qInfo() << "TimeManager::startTimer" << m_startTime;
    emit timerStarted(m_startTime);
    return true;
}

void TimeManager::saveStarted(int timeDiffSeconds)
{
    if (!m_startPending)
        return;
    m_startPending = false;
    qInfo() << "TimeManager::saveStarted" << timeDiffSeconds;
    m_startTime = m_startTime.addSecs(timeDiffSeconds);
    if (m_lastStopTime.isValid() && m_lastStopTime.secsTo(m_startTime) <= 0) {
        qInfo() << "TimeManager::saveStarted: start time adjusted from " << m_startTime;
        m_startTime = m_lastStopTime.addSecs(1);
        qInfo() << "to " << m_startTime;
    }
    m_currentTimer->setDtaStart(m_startTime);
    ++m_timerGeneration;
    m_actionQueue.createTimer(*m_currentTimer);
    emit startTimeUpdated(m_startTime);
}

void TimeManager::updateServerTimeDifference()
{
    auto *api = new UsersProfileAPI(nullptr);
    // Released on every outcome: finished, error, or a sign-out on 401.
    connect(api, &BaseAPI::finished, this, [this, api] {
        m_timeDiff = m_options->serverTimeDifference();
        saveStarted(m_timeDiff);
        api->deleteLater();
    });
    connect(api, &BaseAPI::error, this, [this, api] {
        qInfo() << "UsersProfileAPI error " << api->statusCode() << api->errorMessage();
        saveStarted(m_timeDiff);
        api->deleteLater();
    });
    connect(api, &BaseAPI::authenticationError, api, &QObject::deleteLater);
    connect(this, &QObject::destroyed, api, &QObject::deleteLater);
    api->enqueue();
}

void TimeManager::stopTimer(const QDateTime &stopTime)
{
    if (!m_running)
        return;
    QDateTime t;
    if (!m_startPending) {
        t = stopNotBeforeStart(stopTime.isValid() ? stopTime.toUTC() : timeNow());
        splitAtMidnight(t);
    }

    m_running = false;
    ++m_timerGeneration;
    m_tickTimer.stop();
    Globals::instance().setTracking(false);
    m_cursorBuffer.takePositions();
    m_instantCursorBuffer.takePositions();
    m_instantPending = false;

    if (m_startPending) {
        m_startPending = false;
        emit timerStopped(m_startTime);
        qInfo() << "TimeManager::stopTimer"
                << "timer started but not yet sent to API";
    } else {
        m_lastStopTime = t;
        m_currentTimer->setDtaEnd(t);
        if (!m_actionQueue.isTimerDropped(m_currentTimer->id()))
            m_actionQueue.stopTimer(*m_currentTimer);
        emit timerStopped(t);
    }
    qInfo() << "TimeManager::stopTimer" << m_lastStopTime;
}

// A stop asked for before the timer's own start (the idle start of a notice
// that came before the timer was restarted): the whole timer is idle time,
// yet the minutes it already queued are tracked time, so it ends with its
// last minute, or at its start when it has none. The service's timer then
// holds every minute it was sent and never ends before it begins.
QDateTime TimeManager::stopNotBeforeStart(const QDateTime &t) const
{
    const QDateTime start = m_currentTimer->dtaStart();
    if (!start.isValid() || t >= start)
        return t;
    const QDateTime end
        = m_lastMinuteTime.isValid() && m_lastMinuteTime > start ? m_lastMinuteTime : start;
    qInfo().noquote() << "TimeManager::stopTimer: stop at" << t.toString(Qt::ISODate)
                      << "lies before the timer's start" << start.toString(Qt::ISODate)
                      << "- stopped at" << end.toString(Qt::ISODate);
    return end;
}

bool TimeManager::pastMidnight(const QDateTime &now) const
{
    const QDateTime start = m_currentTimer->dtaStart();
    return start.isValid() && start.toUTC().date().daysTo(now.toUTC().date()) > 0;
}

bool TimeManager::splitAtMidnight(const QDateTime &now)
{
    if (!pastMidnight(now))
        return false;
    if (m_splitHeld)
        qInfo().noquote() << "TimeManager: the split held since midnight goes ahead at"
                          << now.toString(Qt::ISODate);
    const QDate day = m_currentTimer->dtaStart().toUTC().date();
    const QDateTime endOfDay(day, QTime(23, 59, 59), Qt::UTC);
    const QDateTime midnight(now.toUTC().date(), QTime(0, 0), Qt::UTC);
    stopTimer(endOfDay);
    startTimer(int(midnight.secsTo(now)), midnight);
    // The new timer may start with minutes counted (a held split): its
    // screenshots follow the schedule from now on, not one for each
    // multiple already passed.
    m_screenshotInterval = -1;
    return true;
}

void TimeManager::keepIdleTime()
{
    if (m_running && m_splitHeld)
        splitAtMidnight(timeNow());
}

// --- Notes and bugs ------------------------------------------------------

void TimeManager::changeNote()
{
    if (m_currentTask)
        m_actionQueue.enqueueNoteChange(m_currentTask->timerNote());
}

void TimeManager::changeBug()
{
    if (!m_currentTask)
        return;
    if (!m_running) {
        // Nothing to split: only the flag changes.
        m_currentTask->toggleBug();
        return;
    }
    const QDateTime t = timeNow();
    stopTimer(t);
    m_currentTask->toggleBug();
    startTimer(0, t);
}

void TimeManager::setCurrentTask(Task *task)
{
    if (task == m_currentTask)
        return;
    m_currentTask = task;
    emit currentTaskChanged();
}

// --- The tick ------------------------------------------------------------

void TimeManager::updateElapsed()
{
    m_elapsedSeconds = m_secondsOnStart + int(sinceMs(m_elapsedClockMs) / 1000);
}

bool TimeManager::checkSuspend(const QDateTime &now)
{
    const QDateTime wall = m_clock->utcNow();
    const qint64 wallGap = m_lastWallClock.msecsTo(wall);
    m_lastWallClock = wall;
    const qint64 mono = m_clock->monotonicMs();
    const qint64 monoGap = mono - m_suspendClockMs;
    m_suspendClockMs = mono;

    // The monotonic clock stops while the computer sleeps; the boot-time
    // clock does not. Their distance grows by the time spent asleep.
    qint64 sleptMs = 0;
    const qint64 boot = m_clock->boottimeMs();
    if (boot >= 0 && m_sleepGapMs >= 0) {
        const qint64 gap = boot - mono;
        sleptMs = gap - m_sleepGapMs;
        m_sleepGapMs = gap;
    }

    if ((monoGap > kSuspendMonotonicMs && wallGap > kSuspendWallMs) || sleptMs > kSuspendWallMs) {
        qInfo() << "TimeManager: suspend or hibernate detected" << monoGap << wallGap << sleptMs;
        // The engine's clock stood still while the computer slept: the timer
        // ends at the last tick before the gap.
        emit suspendDetected(now.addMSecs(-monoGap));
        return true;
    }
    return false;
}

void TimeManager::onEverySecond()
{
    if (!m_running)
        return;
    updateElapsed();
    QDateTime now = currentTime();
    if (checkSuspend(now))
        return;
    const bool keys = m_activity->keyCount() > 0;
    const bool mice = m_activity->mouseCount() > 0;
    // Midnight passed while the user is away: whether that time is work is
    // known only once input comes back or the idle question is answered,
    // and "No" stops the timer at the idle start, which may lie before
    // midnight. Until then the timer stays on its day and the split waits,
    // so that the day's stop goes out where the answer puts it; nothing is
    // queued meanwhile (the minutes are caught up after the split, a run
    // killed meanwhile stops the timer at its last minute).
    const bool held = !keys && !mice && pastMidnight(now);
    if (held) {
        if (!m_splitHeld)
            qInfo() << "TimeManager: midnight passed without input; the split waits for input"
                       " or the idle answer";
        m_splitHeld = true;
    } else if (splitAtMidnight(now)) {
        if (!m_running)
            return;
        updateElapsed();
        now = currentTime();
    }

    if (keys) {
        ++m_keySeconds;
        m_idleClockMs = m_clock->monotonicMs();
    }
    if (mice) {
        ++m_mouseSeconds;
        m_idleClockMs = m_clock->monotonicMs();
    }
    m_activity->resetCounts();

    if (!held) {
        if (m_elapsedSeconds / kSecondsPerMinute >= m_nextActivityMinute) {
            ++m_nextActivityMinute;
            sendKeyMouseActivity(now);
        }
        runScreenshotSchedule(now);
        if (!m_running)
            return;
    }

    const qint64 idleMs = sinceMs(m_idleClockMs);
    if (idleMs > kIdleMs) {
        emit idleTimeout(now.addSecs(-(idleMs / 1000)));
        m_idleClockMs = m_clock->monotonicMs();
    }
    if (sinceMs(m_overworkClockMs) > kOverworkMs)
        emit overworkTimeout();
    else
        emit timerUpdated(m_elapsedSeconds);
}

void TimeManager::sendKeyMouseActivity(const QDateTime &dateTime)
{
    ActivityMinute minute;
    minute.dta = dateTime;
    minute.keyboardPercent = activityPercent(m_keySeconds);
    minute.mousePercent = activityPercent(m_mouseSeconds);
    m_keySeconds = m_mouseSeconds = 0;
    const ActivityCounter *t = m_activity;
    minute.keystrokes = int(t->keyboardKeystrokes());
    minute.mouseClicks = int(t->mouseClicks());
    minute.cursorDistance = t->mouseCursorDistance();
    minute.wheelDistance = t->mouseWheelDistance();
    minute.cursorDistanceNorm = t->mouseCursorDistanceNorm();
    minute.wheelDistanceNorm = t->mouseWheelDistanceNorm();
    m_actionQueue.enqueueActivity(minute);
    m_lastMinuteTime = dateTime;
    m_activity->resetTotals();
}

// --- Settings ------------------------------------------------------------

void TimeManager::loadTimeDiff()
{
    m_timeDiff = SettingsWriter::shared()
                     .value(kTimeDiffGroup + QLatin1Char('/') + kTimeDiffKey, 0)
                     .toInt();
}

void TimeManager::storeTimeDiff()
{
    SettingsWriter::shared().setValue(kTimeDiffGroup + QLatin1Char('/') + kTimeDiffKey, m_timeDiff);
}
