#include "actionqueue.h"

#include "api/enqueueapirequest.h"
#include "core/globals.h"
#include "core/walsync.h"
#include "entities/cachestorage.h"
#include "entities/entitycollection.h"
#include "tracking/leftoverstores.h"
#include "tracking/requests/activityinputapi.h"
#include "tracking/requests/screenshotcreateapi.h"
#include "tracking/requests/timerchangeapi.h"
#include "tracking/requests/timerchangeendapi.h"
#include "tracking/requests/timercreateapi.h"
#include "tracking/requests/timerslistapi.h"
#include "tracking/screenshot.h"
#include "tracking/timer.h"

#include <QDebug>
#include <QThread>
#include <QVariantMap>

#include <algorithm>

namespace {

bool isRefusal(int status)
{
    return status == 403 || status == 404 || status == 410;
}

// The service's date text of a time, to the second as the service keeps it.
QString serviceSecond(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The key that marks the stop a run stores for the timer the last run left
// running: its end is only the last moment known.
const QString kLeftRunningKey = QStringLiteral("leftRunning");

bool sameStart(const Timer &found, const Timer &wanted)
{
    return found.id() > 0 && found.dtaStart().isValid()
        && found.dtaStart().toSecsSinceEpoch() == wanted.dtaStart().toSecsSinceEpoch()
        && (wanted.idIssue() == -1 || found.idIssue() == wanted.idIssue())
        && (wanted.idProject() == -1 || found.idProject() == wanted.idProject());
}

// The first listed timer that match accepts, or null.
template<typename Match> const Timer *findTimer(const TimersListAPI &api, Match match)
{
    for (EntityBase *entity : api.timers()->constList()) {
        const auto *found = qobject_cast<const Timer *>(entity);
        if (found && match(*found))
            return found;
    }
    return nullptr;
}

} // namespace

ActionQueue::ActionQueue(QObject *parent)
    : ActionQueue(CacheStorage::instance().database(), parent, CacheStorage::instance().walSync())
{
    // Actions a run kept elsewhere go before any of this run.
    LeftoverStores(CacheStorage::instance().database())
        .merge(CacheStorage::instance().takeLeftoverFiles());
}

ActionQueue::ActionQueue(const QSqlDatabase &database, QObject *parent, WalSync *sync)
    : QObject(parent)
    , m_sync(sync)
    , m_store(database, sync)
    , m_refused(database)
    , m_sentStarts(database)
    , m_requestTimeoutMs(kRequestTimeoutMs)
    , m_utcNow([] { return QDateTime::currentDateTimeUtc(); })
{
    m_store.open();
    m_refused.open();
    m_sentStarts.open();
    connect(this, &ActionQueue::dataToSend, this, &ActionQueue::sendToApi, Qt::QueuedConnection);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &ActionQueue::next);
}

ActionQueue::~ActionQueue()
{
    // Its reply has nobody left to tell; the row stays for the next queue.
    if (m_inFlight) {
        m_inFlight->disconnect(this);
        m_inFlight->deleteLater();
    }
}

// --- Storing actions -----------------------------------------------------------

void ActionQueue::runOnQueueThread(std::function<void()> work)
{
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void ActionQueue::createTimer(const Timer &timer)
{
    runOnQueueThread([this, id = timer.id(), data = timer.toVariant()] { storeStart(id, data); });
}

void ActionQueue::stopTimer(const Timer &timer)
{
    runOnQueueThread([this, data = timer.toVariant()] { storeStop(data); });
}

void ActionQueue::enqueueScreenshot(const Screenshot &screenshot)
{
    runOnQueueThread(
        [this, data = screenshot.toVariant()] { storeAction(ACTION_SCREENSHOT, data); });
}

void ActionQueue::enqueueActivity(const ActivityMinute &minute)
{
    runOnQueueThread([this, data = minute.toVariant(), at = minute.dta] {
        if (storeAction(ACTION_ACTIVITY, data)) {
            m_runningAlive = at;
            keepRunning();
        }
    });
}

void ActionQueue::enqueueNoteChange(const QString &note)
{
    runOnQueueThread([this, note] { storeAction(ACTION_NOTE_CHANGE, note); });
}

qint64 ActionQueue::runningStartId()
{
    m_currentStartActionId = m_store.resolvedStartId(m_currentStartActionId);
    return m_currentStartActionId;
}

void ActionQueue::storeStart(qint32 timerId, const QVariant &data)
{
    m_currentStartActionId = -1;
    m_currentTimerId = timerId;
    m_currentStartActionId = m_store.insert(m_currentTimerId, -1, ACTION_START, data);
    Timer timer;
    timer.fromVariant(data);
    m_runningTimer = data;
    m_runningAlive = timer.dtaStart();
    keepRunning();
    emit dataToSend();
}

void ActionQueue::storeStop(const QVariant &data)
{
    if (runningStartId() == -1)
        return;
    m_store.insert(m_currentTimerId, m_currentStartActionId, ACTION_STOP, data);
    m_store.clearRunning();
    m_runningTimer.clear();
    emit dataToSend();
    m_currentTimerId = -1;
    m_currentStartActionId = -1;
}

bool ActionQueue::storeAction(int type, const QVariant &data)
{
    if (runningStartId() == -1)
        return false;
    m_store.insert(m_currentTimerId, m_currentStartActionId, type, data);
    emit dataToSend();
    return true;
}

void ActionQueue::keepRunning()
{
    // A start still waiting in memory has no row id to refer to yet: the
    // next minute keeps the timer.
    const qint64 startId = runningStartId();
    if (startId < 0)
        return;
    m_store.saveRunning({startId, m_currentTimerId, m_runningTimer, m_runningAlive});
}

void ActionQueue::stopTimerLeftRunning()
{
    ActionStore::Running left;
    if (isTimerRunning() || !m_store.readRunning(left))
        return;
    Timer timer;
    timer.fromVariant(left.timer);
    const QDateTime start = timer.dtaStart();
    if (!start.isValid()) {
        qWarning().noquote() << "ActionQueue: the timer the last run left running cannot be read;"
                                " it is not stopped";
        m_store.clearRunning();
        return;
    }
    const QDateTime end = left.alive.isValid() && left.alive > start ? left.alive : start;
    timer.setDtaEnd(end);
    QVariantMap stop = timer.toVariant().toMap();
    stop.insert(kLeftRunningKey, true);
    qInfo().noquote() << "ActionQueue: the last run ended while the timer started at"
                      << start.toString(Qt::ISODate) << "ran; its stop is stored for"
                      << end.toString(Qt::ISODate) << "(timer" << left.timerId << ")";
    // Stored before the record goes: a second stop at the same end does no
    // harm, a lost one leaves the timer open on the service.
    m_store.insert(left.timerId, left.startId, ACTION_STOP, stop);
    m_store.clearRunning();
    emit dataToSend();
}

// --- Sending -------------------------------------------------------------------

void ActionQueue::checkNextActionInQueue()
{
    // A reply still on its way moves the queue on itself.
    if (m_inFlight)
        return;
    m_retryTimer.stop();
    next();
}

bool ActionQueue::isDrained()
{
    if (m_inFlight || m_store.hasUnsavedActions())
        return false;
    ActionStore::Row row;
    return m_store.readHead(row) == ActionStore::Head::Empty;
}

void ActionQueue::next()
{
    m_busy = false;
    emit dataToSend();
}

void ActionQueue::sendToApi()
{
    if (m_busy)
        return;
    m_busy = true;
    m_store.retryPending();
    for (;;) {
        ActionStore::Row row;
        switch (m_store.readHead(row)) {
        case ActionStore::Head::Failed:
            scheduleRetry("the actions table cannot be read");
            return;
        case ActionStore::Head::Empty:
            if (m_store.hasUnsavedActions()) {
                scheduleRetry("actions wait to be stored");
                return;
            }
            m_busy = false;
            qInfo("actions queue finished");
            m_droppedTimerIds.clear();
            emit queueEmpty();
            return;
        case ActionStore::Head::Found:
            break;
        }
        switch (skipUnsendable(row)) {
        case Unsendable::No:
            send(row);
            return;
        case Unsendable::Skipped:
            break;
        case Unsendable::Wait:
            scheduleRetry("a row of a start set aside cannot follow it");
            return;
        }
    }
}

ActionQueue::Unsendable ActionQueue::skipUnsendable(const ActionStore::Row &row)
{
    if (row.type < ACTION_START || row.type > ACTION_BUG_CHANGE) {
        qWarning().noquote() << "ActionQueue: row" << row.id << "of unknown type" << row.type
                             << "removed";
    } else if (!row.data.isValid()) {
        qWarning().noquote() << "ActionQueue: row" << row.id << "of type" << row.type
                             << "holds no readable data, removed";
    } else if (row.type == ACTION_START) {
        return Unsendable::No;
    } else if (row.timerId == -1 && m_refused.isStartSetAside(row.startId)) {
        // Stored after its start was set aside: it joins it.
        if (m_refused.followStart(row.id, m_utcNow()) < 0)
            return Unsendable::Wait;
        qWarning().noquote() << "ActionQueue: set aside with its start"
                             << m_refused.describeLastMoved().join(QStringLiteral("; "));
        return Unsendable::Skipped;
    } else if (row.timerId == -1) {
        // Its start was refused: the service has no timer for it.
        qInfo().noquote() << "ActionQueue: action of type" << row.type << "of the refused start"
                          << row.startId << "dropped";
    } else if (!isTimerDropped(row.timerId)) {
        return Unsendable::No;
    }
    m_store.remove(row.id);
    return Unsendable::Skipped;
}

void ActionQueue::send(const ActionStore::Row &row)
{
    m_headActionId = row.id;
    m_headStartActionId = row.startId;
    m_headTimerId = row.timerId;
    m_headType = row.type;
    switch (row.type) {
    case ACTION_START: {
        Timer timer;
        timer.fromVariant(row.data);
        m_headData = row.data;
        if (!m_sentStarts.contains(row.id)) {
            sendCreateTimer(timer);
        } else if (const qint64 wait = lookupWaitMs(row.id); wait > 0) {
            qInfo().noquote() << "ActionQueue: start" << row.id << "went out unanswered"
                              << m_requestTimeoutMs - wait
                              << "ms ago and may still reach the service; looked for in" << wait
                              << "ms";
            m_retryTimer.start(int(wait));
        } else {
            lookUpStart(timer);
        }
        break;
    }
    case ACTION_STOP: {
        Timer timer;
        timer.fromVariant(row.data);
        timer.setId(m_headTimerId);
        qInfo() << "sendToApi ACTION_STOP" << m_busy << m_headTimerId;
        if (row.data.toMap().value(kLeftRunningKey).toBool()) {
            // The last run may have stopped it later than this, and that
            // stop reached the service: looked up first.
            m_headData = row.data;
            qInfo().noquote() << "ActionQueue: stop" << m_headActionId << "of timer"
                              << m_headTimerId << "is for a timer the last run left running;"
                              << "looking for it on the service";
            lookUpTimer(timer, &ActionQueue::onLeftStopLookedUp);
            break;
        }
        sendHeadStop(timer);
        break;
    }
    case ACTION_SCREENSHOT: {
        Screenshot screenshot;
        screenshot.fromVariant(row.data);
        sendScreenshot(screenshot);
        break;
    }
    case ACTION_ACTIVITY:
        sendActivity(row.data);
        break;
    case ACTION_NOTE_CHANGE:
        sendNoteChange(row.data);
        break;
    case ACTION_BUG_CHANGE:
        sendBugChange(row.data);
        break;
    }
}

template<typename Api> Api *ActionQueue::newRequest(void (ActionQueue::*onFinished)())
{
    auto *api = new Api;
    api->setTimeoutMs(m_requestTimeoutMs);
    connect(api, &BaseAPI::error, this, &ActionQueue::onError);
    connect(api, &BaseAPI::finished, this, onFinished);
    m_inFlight = api;
    return api;
}

// A power loss must not take a row, or the mark of a start sent, that the
// service may have got: the request waits until they are on the disk.
void ActionQueue::dispatch(std::function<void()> send)
{
    if (m_sync)
        m_sync->whenSynced(this, std::move(send));
    else
        send();
}

// A start that went out and got no answer (the last run ended with it in
// flight, its connection broke) may still be taken by a slow service until
// its request would have been given up: a lookup before that can miss a
// timer that comes after it.
qint64 ActionQueue::lookupWaitMs(qint64 startId) const
{
    if (startId == m_answeredStartId)
        return 0;
    const qint64 since = QDateTime::currentMSecsSinceEpoch() - m_sentStarts.sentAt(startId);
    return std::clamp<qint64>(m_requestTimeoutMs - since, 0, m_requestTimeoutMs);
}

void ActionQueue::sendCreateTimer(const Timer &timer)
{
    m_sentStarts.mark(m_headActionId, QDateTime::currentMSecsSinceEpoch());
    m_answeredStartId = -1;
    auto *api = newRequest<TimerCreateAPI>(&ActionQueue::onStartFinished);
    dispatch([api, start = timer.dtaStart(), end = timer.dtaEnd(), issue = timer.idIssue(),
              project = timer.idProject(), note = timer.note(), bug = timer.isBug()] {
        enqueueApiRequest<TimerCreateAPI, QDateTime, QDateTime, int, int, QString, bool>(
            api, start, end, issue, project, note, bug);
    });
}

void ActionQueue::lookUpStart(const Timer &timer)
{
    qInfo().noquote() << "ActionQueue: start" << m_headActionId
                      << "went out before; looking for its timer on the service";
    lookUpTimer(timer, &ActionQueue::onStartLookedUp);
}

void ActionQueue::lookUpTimer(const Timer &timer, void (ActionQueue::*onFinished)())
{
    auto *timers = new EntityCollection(newTimer);
    auto *api = new TimersListAPI(timers);
    timers->setParent(api);
    api->setTimeoutMs(m_requestTimeoutMs);
    connect(api, &BaseAPI::error, this, &ActionQueue::onLookupError);
    connect(api, &BaseAPI::finished, this, onFinished);
    m_inFlight = api;
    QMap<QString, QString> filters {{QStringLiteral("dta_start"), serviceSecond(timer.dtaStart())}};
    if (timer.idIssue() != -1)
        filters.insert(QStringLiteral("id_issue"), QString::number(timer.idIssue()));
    if (timer.idProject() != -1)
        filters.insert(QStringLiteral("id_project"), QString::number(timer.idProject()));
    dispatch([api, filters] {
        enqueueApiRequest<TimersListAPI, QMap<QString, QString>, QStringList>(api, filters,
                                                                              QStringList());
    });
}

void ActionQueue::sendStopTimer(const Timer &timer)
{
    qInfo() << "stopTimerApi" << timer.dtaEnd() << timer.id() << m_headTimerId;
    auto *api = newRequest<TimerChangeEndAPI>(&ActionQueue::onHeadDelivered);
    dispatch([api, end = timer.dtaEnd(), id = m_headTimerId] {
        enqueueApiRequest<TimerChangeEndAPI, QDateTime, int>(api, end, id);
    });
}

void ActionQueue::sendHeadStop(const Timer &timer)
{
    sendStopTimer(timer);
    m_headStartActionId = -1;
    m_headTimerId = -1;
}

void ActionQueue::sendScreenshot(const Screenshot &screenshot)
{
    auto *api = newRequest<ScreenshotCreateAPI>(&ActionQueue::onScreenshotFinished);
    dispatch([api, id = m_headTimerId, screenshot] {
        enqueueApiRequest<ScreenshotCreateAPI, int, Screenshot>(api, id, screenshot);
    });
}

void ActionQueue::sendActivity(const QVariant &data)
{
    auto *api = newRequest<ActivityInputAPI>(&ActionQueue::onHeadDelivered);
    dispatch([api, id = m_headTimerId, minute = ActivityMinute::fromVariant(data)] {
        enqueueApiRequest<ActivityInputAPI, int, ActivityMinute>(api, id, minute);
    });
}

void ActionQueue::sendNoteChange(const QVariant &data)
{
    qInfo() << "noteChangeApi" << data;
    auto *api = newRequest<TimerChangeAPI>(&ActionQueue::onChangeFinished);
    api->setNote(data.toString(), m_headTimerId);
    dispatch([api] { api->enqueue(); });
}

void ActionQueue::sendBugChange(const QVariant &data)
{
    qInfo() << "bugChangeApi" << data;
    auto *api = newRequest<TimerChangeAPI>(&ActionQueue::onChangeFinished);
    api->setBug(data.toBool(), m_headTimerId);
    dispatch([api] { api->enqueue(); });
}

// --- Replies -------------------------------------------------------------------

bool ActionQueue::isCurrent(BaseAPI *api) const
{
    return api && api == m_inFlight;
}

void ActionQueue::onStartFinished()
{
    auto *api = qobject_cast<TimerCreateAPI *>(sender());
    if (!isCurrent(api))
        return;
    api->deleteLater();
    m_inFlight = nullptr;
    if (api->timer()->id() <= 0) {
        // Without the id nothing of that timer could be sent; whether the
        // service made it is asked before the start goes out again.
        m_answeredStartId = m_headActionId;
        scheduleRetry("timer start accepted without a timer id");
        return;
    }
    acceptStart(api->timer());
}

// The reply of the head's lookup, or null: not the current one, or not
// readable (tried again later).
TimersListAPI *ActionQueue::takeLookupReply()
{
    auto *api = qobject_cast<TimersListAPI *>(sender());
    if (!isCurrent(api))
        return nullptr;
    api->deleteLater();
    m_inFlight = nullptr;
    if (!api->replyRead()) {
        scheduleRetry("the service's timers cannot be read");
        return nullptr;
    }
    return api;
}

void ActionQueue::onStartLookedUp()
{
    const TimersListAPI *api = takeLookupReply();
    if (!api)
        return;
    Timer wanted;
    wanted.fromVariant(m_headData);
    const Timer *found
        = findTimer(*api, [&wanted](const Timer &timer) { return sameStart(timer, wanted); });
    if (found) {
        qInfo().noquote() << "ActionQueue: start" << m_headActionId
                          << "was taken by the service as timer" << found->id();
        acceptStart(found);
        return;
    }
    qInfo().noquote() << "ActionQueue: start" << m_headActionId
                      << "is not on the service; it is sent again";
    sendCreateTimer(wanted);
}

// A stop the last run left for its running timer goes when the service's
// timer does not end later already.
void ActionQueue::onLeftStopLookedUp()
{
    const TimersListAPI *api = takeLookupReply();
    if (!api)
        return;
    Timer wanted;
    wanted.fromVariant(m_headData);
    wanted.setId(m_headTimerId);
    const Timer *later = findTimer(*api, [&wanted](const Timer &timer) {
        return timer.id() == wanted.id() && timer.dtaEnd().isValid()
            && timer.dtaEnd() >= wanted.dtaEnd();
    });
    if (later) {
        qInfo().noquote() << "ActionQueue: timer" << m_headTimerId << "ends on the service at"
                          << later->dtaEnd().toString(Qt::ISODate) << "already; the stop for"
                          << wanted.dtaEnd().toString(Qt::ISODate) << "is dropped";
        removeHeadAction();
        finishHead();
        return;
    }
    sendHeadStop(wanted);
}

void ActionQueue::onLookupError(BaseAPI *api)
{
    if (!isCurrent(api))
        return;
    api->deleteLater();
    m_inFlight = nullptr;
    qInfo().noquote() << "ActionQueue::onError" << api->statusCode() << api->errorMessage();
    if (api->isNetworkError()) {
        scheduleRetry();
        return;
    }
    Timer timer;
    timer.fromVariant(m_headData);
    if (m_headType == ACTION_STOP) {
        qWarning().noquote() << "ActionQueue: the service's timers cannot be asked for; stop"
                             << m_headActionId << "is sent as it is";
        timer.setId(m_headTimerId);
        sendHeadStop(timer);
        return;
    }
    // A service that cannot list its timers: sending again is all that is
    // left, at the risk of a second timer.
    qWarning().noquote() << "ActionQueue: the service's timers cannot be asked for; start"
                         << m_headActionId << "is sent again";
    sendCreateTimer(timer);
}

void ActionQueue::acceptStart(const Timer *timer)
{
    m_headTimerId = timer->id();
    const bool running = runningStartId() == m_headStartActionId;
    if (running)
        m_currentTimerId = m_headTimerId;
    emit timerCreated(timer);
    removeHeadAction();
    m_sentStarts.forget(m_headActionId);
    if (running)
        keepRunning();
    finishHead();
}

void ActionQueue::onScreenshotFinished()
{
    auto *api = qobject_cast<ScreenshotCreateAPI *>(sender());
    if (!isCurrent(api))
        return;
    api->deleteLater();
    m_inFlight = nullptr;
    if (api->isInstant())
        emit instantScreenshotDone(api->idScreen(), api->idOwner());
    removeHeadAction();
    finishHead();
}

// A stop or an activity minute: delivered, nothing to take from the reply.
void ActionQueue::onHeadDelivered()
{
    auto *api = qobject_cast<BaseAPI *>(sender());
    if (!isCurrent(api))
        return;
    api->deleteLater();
    m_inFlight = nullptr;
    removeHeadAction();
    finishHead();
}

void ActionQueue::onChangeFinished()
{
    auto *api = qobject_cast<TimerChangeAPI *>(sender());
    if (!isCurrent(api))
        return;
    api->deleteLater();
    m_inFlight = nullptr;
    if (api->timer()->id() <= 0) {
        scheduleRetry("timer change accepted without a timer id");
        return;
    }
    removeHeadAction();
    finishHead();
    emit timerCreated(api->timer());
}

void ActionQueue::onError(BaseAPI *api)
{
    if (!isCurrent(api))
        return;
    api->deleteLater();
    m_inFlight = nullptr;
    qInfo().noquote() << "ActionQueue::onError" << api->statusCode() << api->errorMessage();
    // A start that never reached the service needs no lookup before its
    // next try.
    const QNetworkReply::NetworkError network = api->networkError();
    if (m_headType == ACTION_START
        && (network == QNetworkReply::ConnectionRefusedError
            || network == QNetworkReply::HostNotFoundError))
        m_sentStarts.forget(m_headActionId);
    else if (m_headType == ACTION_START && api->statusCode() > 0)
        m_answeredStartId = m_headActionId;
    if (takenWithoutReply(api)) {
        qWarning().noquote() << "ActionQueue: the service took row" << m_headActionId << "with HTTP"
                             << api->statusCode() << "but its reply was cut; not sent again";
        removeHeadAction();
        finishHead();
        return;
    }
    if (api->isNetworkError())
        scheduleRetry();
    else if (isRefusal(api->statusCode()))
        dropRefusedHead(api);
    else if (api->statusCode() >= 400 && api->statusCode() < 500)
        refuseHead(api);
    else
        scheduleRetry();
}

// The service sends its status once it has done the work: a success whose
// body then broke off was taken. A stop, an activity minute or a timer
// screenshot needs nothing from the body, and sent again the minute or the
// screenshot would be stored twice.
bool ActionQueue::takenWithoutReply(BaseAPI *api) const
{
    if (api->statusCode() < 200 || api->statusCode() > 299)
        return false;
    if (m_headType == ACTION_STOP || m_headType == ACTION_ACTIVITY)
        return true;
    const auto *screenshot = qobject_cast<ScreenshotCreateAPI *>(api);
    return screenshot && !screenshot->isInstant();
}

void ActionQueue::refuseHead(BaseAPI *api)
{
    const int status = api->statusCode();
    RefusedActions::Refusal streak;
    if (m_refused.noteRefusal(m_headActionId, status, m_utcNow(), &streak)) {
        setAsideHead(status, api->errorBody());
        return;
    }
    qInfo().noquote() << "ActionQueue: row" << m_headActionId << "refused with HTTP" << status
                      << streak.count << "times since" << streak.first.toString(Qt::ISODate);
    scheduleRetry();
}

void ActionQueue::setAsideHead(int status, const QByteArray &reply)
{
    if (m_headActionId == ActionStore::kUnsavedRowId) {
        scheduleRetry("the refused action waits in memory: it cannot be set aside");
        return;
    }
    const bool whole = m_headType == ACTION_START;
    const int moved = m_refused.setAside(m_headActionId, whole, status, reply, m_utcNow());
    if (moved < 0) {
        scheduleRetry("the refused row cannot be set aside");
        return;
    }
    if (whole)
        m_sentStarts.forget(m_headActionId);
    qWarning().noquote() << "ActionQueue: the service kept refusing row" << m_headActionId
                         << "with HTTP" << status << "(at least"
                         << RefusedActions::kRefusalsToSetAside << "times over"
                         << RefusedActions::kSpanToSetAsideMs / 60000 << "minutes);" << moved
                         << (whole ? "rows of its timer" : "row") << "set aside in refused_actions";
    for (const QString &line : m_refused.describeLastMoved())
        qWarning().noquote() << "ActionQueue: set aside" << line;
    finishHead();
}

void ActionQueue::dropRefusedHead(BaseAPI *api)
{
    const bool minuteOrShot
        = qobject_cast<ActivityInputAPI *>(api) || qobject_cast<ScreenshotCreateAPI *>(api);
    if (minuteOrShot && api->errorCode() != 1) {
        qInfo("user probably deleted logged screenshot while tracking, starting new timer...");
        if (m_headTimerId != -1 && !isTimerDropped(m_headTimerId))
            m_droppedTimerIds.append(m_headTimerId);
        emit restartTaskTimer();
    }
    qInfo("action just deleted from the queue");
    if (m_headType == ACTION_START) {
        // Nothing of that timer can reach the service: its rows go with it.
        m_sentStarts.forget(m_headActionId);
        const int removed = m_store.removeTimer(m_headStartActionId);
        qInfo().noquote() << "ActionQueue: timer start" << m_headStartActionId << "refused,"
                          << std::max(removed - 1, 0) << "rows of that timer dropped";
    } else {
        removeHeadAction();
    }
    finishHead();
}

void ActionQueue::removeHeadAction()
{
    // Only an accepted start has a timer id to hand on; the rows of any
    // other head already hold theirs.
    if (m_headType == ACTION_START)
        m_store.removeStart(m_headActionId, m_headTimerId);
    else
        m_store.remove(m_headActionId);
}

void ActionQueue::finishHead()
{
    m_refused.clearStreak();
    next();
}

void ActionQueue::scheduleRetry(const char *reason)
{
    if (reason)
        qInfo().noquote() << "ActionQueue:" << reason;
    qInfo().noquote() << "retry later";
    qInfo().noquote() << "ActionQueue: next try in" << m_retryDelayMs << "ms";
    m_retryTimer.start(m_retryDelayMs);
    emit retryScheduled();
}
