#pragma once

#include "tracking/actionstore.h"
#include "tracking/refusedactions.h"
#include "tracking/sentstarts.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <functional>

struct ActivityMinute;
class BaseAPI;
class Screenshot;
class Timer;
class TimersListAPI;
class WalSync;

// Delivers every action of the tracked timers to the service, oldest first
// and one at a time, also across offline spells and restarts: each action is
// a row of the table "actions" (ActionStore) until the service has accepted
// it or refused it for good (HTTP 403, 404, 410).
//
// A timer's start is stored before the service has given the timer an id;
// its later rows refer to the start row, and when the start is accepted its
// id is written into them before the next row goes out. Rows of a start that
// the service refused are dropped with it, never sent under another id.
//
// Every failure that does not drop the row is retried after 5000 ms;
// nothing else is sent meanwhile. A row that the service keeps refusing
// with another 4xx is set aside (RefusedActions) so that the rows behind it
// go on. A start that was sent before and may have reached the service (its
// reply was lost or unreadable, the program ended meanwhile) is looked for
// among the service's timers before it is sent again, and when it got no
// answer, not before its request would have been given up. A reply with
// HTTP 401 ends nowhere (the program signs out) and the row is sent again by
// the next queue of that user.
//
// The storing operations may be called from any thread; they are carried
// out on the queue's thread, where all SQL runs. Where a WalSync takes the
// commits to the disk, no request goes out before every commit made so far
// is there.
class ActionQueue : public QObject
{
    Q_OBJECT

public:
    enum ActionType {
        ACTION_START = 1,
        ACTION_STOP = 2,
        ACTION_SCREENSHOT = 3,
        ACTION_ACTIVITY = 4,
        ACTION_NOTE_CHANGE = 5,
        ACTION_BUG_CHANGE = 6,
    };
    Q_ENUM(ActionType)

    static constexpr int kRetryDelayMs = 5000;
    // How long a request of the queue may go without progress before it is
    // given up and sent again. Longer than the program's usual limit: what
    // a slow service is still working on when the wait ends would be taken
    // twice (a second timer for one start, a minute counted twice).
    static constexpr int kRequestTimeoutMs = 60000;

    // The queue on the table of the signed-in user's cache database.
    explicit ActionQueue(QObject *parent = nullptr);
    explicit ActionQueue(const QSqlDatabase &database, QObject *parent = nullptr,
                         WalSync *sync = nullptr);
    ~ActionQueue() override;

    // The timer being started; its rows follow this start.
    void createTimer(const Timer &timer);
    // The timer being stopped; afterwards no timer is recorded as running.
    void stopTimer(const Timer &timer);
    // Stored only while a timer is recorded as running.
    void enqueueScreenshot(const Screenshot &screenshot);
    void enqueueActivity(const ActivityMinute &minute);
    void enqueueNoteChange(const QString &note);
    // The timer the last run of this user left running when it ended
    // without stopping it (killed, crashed, power lost): its stop is stored
    // for the last moment it was known to run (its last activity minute, or
    // its start). Nothing while this queue records a running timer.
    void stopTimerLeftRunning();

    // The wait after a failure (tests shorten it).
    void setRetryDelayMs(int ms) { m_retryDelayMs = ms; }
    int retryDelayMs() const { return m_retryDelayMs; }
    bool isWaitingToRetry() const { return m_retryTimer.isActive(); }
    // How long each request may go without progress (tests shorten it).
    void setRequestTimeoutMs(int ms) { m_requestTimeoutMs = ms; }
    // The wall clock (UTC) by which refusals are spread (tests drive it).
    void setClock(std::function<QDateTime()> utcNow) { m_utcNow = std::move(utcNow); }
    bool isBusy() const { return m_busy; }
    // Nothing waits to be sent: no row in the table or in memory, none in
    // flight.
    bool isDrained();
    // A timer is recorded as running, and the service's id of it once known.
    bool isTimerRunning() const { return m_currentStartActionId != -1; }
    qint32 currentTimerId() const { return m_currentTimerId; }
    // A timer whose minute or screenshot the service refused for good (the
    // user deleted it meanwhile): its remaining rows are dropped, and it is
    // not stopped. Forgotten once the queue has emptied.
    bool isTimerDropped(qint32 timerId) const { return m_droppedTimerIds.contains(timerId); }

public slots:
    // Sends what the table holds, unless a row is in flight.
    void checkNextActionInQueue();
    void sendToApi();
    void onError(BaseAPI *api);

signals:
    void dataToSend();
    void queueEmpty();
    // A failure: the head row waits for the next try.
    void retryScheduled();
    void instantScreenshotDone(int idScreen, int idOwner);
    // An accepted start, note change or bug flag change: the service's
    // timer, valid while the signal is delivered.
    void timerCreated(const Timer *timer);
    void restartTaskTimer();

private:
    void runOnQueueThread(std::function<void()> work);
    void storeStart(qint32 timerId, const QVariant &data);
    void storeStop(const QVariant &data);
    bool storeAction(int type, const QVariant &data);
    void keepRunning();
    qint64 runningStartId();

    enum class Unsendable { No, Skipped, Wait };
    Unsendable skipUnsendable(const ActionStore::Row &row);
    void send(const ActionStore::Row &row);
    void sendCreateTimer(const Timer &timer);
    qint64 lookupWaitMs(qint64 startId) const;
    void lookUpStart(const Timer &timer);
    void lookUpTimer(const Timer &timer, void (ActionQueue::*onFinished)());
    void sendHeadStop(const Timer &timer);
    void sendStopTimer(const Timer &timer);
    void sendScreenshot(const Screenshot &screenshot);
    void sendActivity(const QVariant &data);
    void sendNoteChange(const QVariant &data);
    void sendBugChange(const QVariant &data);
    template<typename Api> Api *newRequest(void (ActionQueue::*onFinished)());
    void dispatch(std::function<void()> send);

    void onStartFinished();
    TimersListAPI *takeLookupReply();
    void onStartLookedUp();
    void onLeftStopLookedUp();
    void onLookupError(BaseAPI *api);
    void acceptStart(const Timer *timer);
    void onHeadDelivered();
    void onScreenshotFinished();
    void onChangeFinished();
    bool isCurrent(BaseAPI *api) const;
    void finishHead();
    void dropRefusedHead(BaseAPI *api);
    bool takenWithoutReply(BaseAPI *api) const;
    void refuseHead(BaseAPI *api);
    void setAsideHead(int status, const QByteArray &reply);
    void removeHeadAction();
    void scheduleRetry(const char *reason = nullptr);
    void next();

    WalSync *m_sync;
    ActionStore m_store;
    RefusedActions m_refused;
    SentStarts m_sentStarts;
    qint64 m_currentStartActionId = -1;
    qint32 m_currentTimerId = -1;
    qint64 m_headActionId = -1;
    qint64 m_headStartActionId = -1;
    qint32 m_headTimerId = -1;
    int m_headType = 0;
    bool m_busy = false;

    QPointer<BaseAPI> m_inFlight;
    QTimer m_retryTimer;
    int m_retryDelayMs = kRetryDelayMs;
    int m_requestTimeoutMs;
    std::function<QDateTime()> m_utcNow;
    // The start being sent, while its lookup or its create is in flight.
    QVariant m_headData;
    // The start whose last request the service answered in this run (with
    // any status): it needs no wait before its lookup.
    qint64 m_answeredStartId = -1;
    QList<qint32> m_droppedTimerIds;
    // The running timer as its start stored it, and its last known moment.
    QVariant m_runningTimer;
    QDateTime m_runningAlive;
};
