#include "timespent.h"

#include "api/enqueueapirequest.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/texthelpers.h"
#include "entities/cachestorage.h"
#include "entities/requests/timersaggregateapi.h"
#include "entities/user.h"
#include "tracking/task.h"

#include <QDebug>
#include <QMap>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <climits>

namespace {

const QString kStartKey = QStringLiteral("start");
const QString kEndKey = QStringLiteral("end");

} // namespace

TimeSpent::TimeSpent(QObject *parent, Clock clock)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_aggregateApi(new TimersAggregateAPI(this))
{
    m_lastStop = now();
    // The intervals recorded so far are the ones the service can know of
    // when it answers this request.
    connect(m_aggregateApi, &BaseAPI::started, this,
            [this] { m_knownToRequest = m_localIntervals.size(); });
    connect(m_aggregateApi, &BaseAPI::finished, this, &TimeSpent::onTotalsArrived);
    restoreLocalIntervals();
}

TimeSpent::~TimeSpent()
{
    if (m_running)
        onTimerStopped(now());
    saveLocalIntervals();
}

QDateTime TimeSpent::now() const
{
    return m_clock().toUTC();
}

int TimeSpent::companyUtcOffset() const
{
    return Globals::instance().options()->timezoneOffsetSeconds();
}

QDateTime TimeSpent::companyDayStart() const
{
    const int offset = companyUtcOffset();
    return QDateTime(now().toOffsetFromUtc(offset).date(), QTime(0, 0), Qt::OffsetFromUTC, offset);
}

QDateTime TimeSpent::companyWeekStart() const
{
    const QDateTime day = companyDayStart();
    return day.addDays(1 - day.date().dayOfWeek());
}

QDateTime TimeSpent::companyMonthStart() const
{
    const QDateTime day = companyDayStart();
    const QDate first(day.date().year(), day.date().month(), 1);
    return QDateTime(first, QTime(0, 0), Qt::OffsetFromUTC, day.offsetFromUtc());
}

int TimeSpent::secondsSince(const QDateTime &periodStart) const
{
    // The part of a run before a company midnight is a local interval by
    // then; it is not counted a second time through the run.
    qint64 sum = qint64(m_aggregateApi->spentByDate(periodStart)) + localSecondsSince(periodStart);
    if (m_running)
        sum += m_todayRunSeconds;
    return int(std::min<qint64>(sum, INT_MAX));
}

int TimeSpent::localSecondsSince(const QDateTime &periodStart) const
{
    if (!m_localStale && m_localSince == periodStart)
        return m_localSeconds;
    m_localStale = false;
    m_localSince = periodStart;
    qint64 sum = 0;
    for (const Interval &interval : m_localIntervals) {
        if (interval.first.isValid() && interval.first >= periodStart)
            sum += std::max<qint64>(0, interval.first.secsTo(interval.second));
    }
    m_localSeconds = int(std::min<qint64>(sum, INT_MAX));
    return m_localSeconds;
}

int TimeSpent::todaySeconds() const
{
    return secondsSince(companyDayStart());
}

int TimeSpent::weekSeconds() const
{
    return secondsSince(companyWeekStart());
}

int TimeSpent::monthSeconds() const
{
    return secondsSince(companyMonthStart());
}

int TimeSpent::todayBugSeconds() const
{
    int seconds = m_aggregateApi->spentBugsByDate(companyDayStart());
    if (m_running && m_currentTask && m_currentTask->isBug())
        seconds += m_todayRunSeconds;
    return seconds;
}

int TimeSpent::taskSpentTime() const
{
    return m_currentTask ? m_currentTask->spentTime() + runningSeconds() : 0;
}

int TimeSpent::taskBugTime() const
{
    if (!m_currentTask)
        return 0;
    return m_currentTask->bugTime() + (m_currentTask->isBug() ? runningSeconds() : 0);
}

void TimeSpent::loadSpentTime()
{
    if (m_running)
        return;
    Options *options = Globals::instance().options();
    QMap<QString, QString> filters;
    filters.insert(QStringLiteral("id_user"), QString::number(options->currentUser().id()));
    filters.insert(QStringLiteral("dta_from"), toIsoString(companyMonthStart()));
    qInfo() << "TimeSpent::loadSpentTime() dtaFrom" << filters.value(QStringLiteral("dta_from"));
    m_aggregateApi->setPerPage(100);
    enqueueApiRequest(m_aggregateApi, filters);
}

void TimeSpent::onTotalsArrived()
{
    // The reply holds the runs that had been recorded when the request went
    // out; a run that stopped while it was on its way is still only here. A
    // body that was not JSON left the earlier days in place, which hold none
    // of the local intervals: they all stay.
    if (m_aggregateApi->lastReplyRead()) {
        const int known = std::min(m_knownToRequest, int(m_localIntervals.size()));
        m_localIntervals.erase(m_localIntervals.begin(), m_localIntervals.begin() + known);
        m_localStale = true;
    }
    m_knownToRequest = 0;
    qInfo() << "aggregate today spent seconds" << m_aggregateApi->spentByDate(companyDayStart());
    qInfo() << "aggregate this month spent seconds"
            << m_aggregateApi->spentByDate(companyMonthStart());
    emit updated();
}

void TimeSpent::onTimerStarted(const QDateTime &timeStart)
{
    if (m_lastStop < companyDayStart()) {
        qInfo() << "TimeSpent::onTimerStarted new day started, resetting total time";
        loadSpentTime();
    }
    onStartTimeUpdated(timeStart);
    Globals::instance().startInputHelper();
    if (m_currentTask)
        m_currentTask->rememberTicketTimes();
}

void TimeSpent::onStartTimeUpdated(const QDateTime &timeStart)
{
    m_running = true;
    m_runStart = timeStart;
}

void TimeSpent::updateElapsedTime(int seconds)
{
    m_todayRunSeconds = seconds - m_earlierRunSeconds;
    if (m_currentTask)
        m_currentTask->updateTicketTimes(seconds);
    resetTotalTimeOnCompanyMidnightPass();
    emit updated();
}

void TimeSpent::resetTotalTimeOnCompanyMidnightPass()
{
    const QDateTime dayStart = companyDayStart();
    if (!m_running || !m_runStart.isValid() || m_runStart >= dayStart)
        return;
    qDebug() << "TimeSpent::resetTotalTimeOnCompanyMidnightPass new day started, resetting total "
                "time";
    addLocalInterval(m_runStart, dayStart.addSecs(-1));
    m_runStart = dayStart;
    m_earlierRunSeconds = m_todayRunSeconds;
    m_todayRunSeconds = 0;
    qInfo() << "During time tracking company's midnight passed, reset today's total time";
}

void TimeSpent::onTimerStopped(const QDateTime &timeStop)
{
    m_lastStop = timeStop.toOffsetFromUtc(companyUtcOffset());
    m_running = false;
    addLocalInterval(m_runStart, timeStop);
    if (m_currentTask)
        m_currentTask->addTrackedTime(runningSeconds());
    m_todayRunSeconds = 0;
    m_earlierRunSeconds = 0;
    m_runStart = QDateTime();
    emit updated();
}

void TimeSpent::setCurrentTask(Task *task)
{
    m_currentTask = task;
}

void TimeSpent::onTaskUpdated(const Task *task)
{
    if (task && task == m_currentTask)
        emit updated();
}

void TimeSpent::cleanupLocalTimer()
{
    m_localIntervals.clear();
    m_knownToRequest = 0;
    m_localStale = true;
}

void TimeSpent::addLocalInterval(const QDateTime &start, const QDateTime &end)
{
    m_localIntervals.append({start, end});
    m_localStale = true;
}

void TimeSpent::restoreLocalIntervals()
{
    const QVariantList stored
        = CacheStorage::instance().getData(CacheStorage::SpentIntervals).toList();
    m_localIntervals.clear();
    for (const QVariant &element : stored) {
        const QVariantMap pair = element.toMap();
        addLocalInterval(pair.value(kStartKey).toDateTime(), pair.value(kEndKey).toDateTime());
    }
}

void TimeSpent::saveLocalIntervals() const
{
    QVariantList stored;
    for (const Interval &interval : m_localIntervals)
        stored.append(QVariantMap {{kStartKey, interval.first}, {kEndKey, interval.second}});
    CacheStorage::instance().saveDataAsync(CacheStorage::SpentIntervals, stored);
}
