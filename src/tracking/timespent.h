#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>

#include <functional>

class Task;
class TimersAggregateAPI;

// The signed-in user's tracked time of today, this week and this month, and
// the tracked and bug time of the current task, current to the second while
// a timer runs. It joins the service's per-day totals, the runs that stopped
// here since those totals arrived (kept in the per-user cache across
// restarts) and the open run. Days, weeks (from Monday) and months begin at
// midnight at the company's UTC offset. GUI thread only.
class TimeSpent : public QObject
{
    Q_OBJECT

public:
    // The current UTC instant; the tests give their own.
    using Clock = std::function<QDateTime()>;
    using Interval = QPair<QDateTime, QDateTime>;

    explicit TimeSpent(QObject *parent = nullptr, Clock clock = Clock());
    // Closes an open run at the current instant and saves the local intervals.
    ~TimeSpent() override;

    int todaySeconds() const;
    int weekSeconds() const;
    int monthSeconds() const;
    int todayBugSeconds() const;
    int taskSpentTime() const;
    int taskBugTime() const;

    bool isRunning() const { return m_running; }
    // Both parts of the open run: since its start, across a company midnight.
    int runningSeconds() const { return m_todayRunSeconds + m_earlierRunSeconds; }
    const QList<Interval> &localIntervals() const { return m_localIntervals; }
    TimersAggregateAPI *aggregateApi() const { return m_aggregateApi; }

    QDateTime companyDayStart() const;
    QDateTime companyWeekStart() const;
    QDateTime companyMonthStart() const;

public slots:
    // Asks the service for this month's per-day totals; nothing while a run
    // is open.
    void loadSpentTime();
    void onTimerStarted(const QDateTime &timeStart);
    void onStartTimeUpdated(const QDateTime &timeStart);
    void onTimerStopped(const QDateTime &timeStop);
    // seconds: the open run's length since it began.
    void updateElapsedTime(int seconds);
    void setCurrentTask(Task *task);
    void onTaskUpdated(const Task *task);
    void cleanupLocalTimer();

signals:
    void updated();

private:
    int secondsSince(const QDateTime &periodStart) const;
    int localSecondsSince(const QDateTime &periodStart) const;
    int companyUtcOffset() const;
    QDateTime now() const;
    void addLocalInterval(const QDateTime &start, const QDateTime &end);
    void resetTotalTimeOnCompanyMidnightPass();
    void onTotalsArrived();
    void restoreLocalIntervals();
    void saveLocalIntervals() const;

    Clock m_clock;
    bool m_running = false;
    TimersAggregateAPI *m_aggregateApi;
    QList<Interval> m_localIntervals;
    QDateTime m_runStart;
    QDateTime m_lastStop;
    // How many of the first local intervals had been recorded when the
    // request of the totals went out: those its reply covers.
    int m_knownToRequest = 0;
    int m_todayRunSeconds = 0;
    int m_earlierRunSeconds = 0;
    Task *m_currentTask = nullptr;
    // One-entry memo of localSecondsSince, dropped by any change of the list.
    mutable int m_localSeconds = 0;
    mutable bool m_localStale = true;
    mutable QDateTime m_localSince;
};
