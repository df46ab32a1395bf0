#include "taskmanager.h"

#include "api/enqueueapirequest.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/texthelpers.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/ticket.h"
#include "tracking/requests/issuesstatsapi.h"
#include "tracking/task.h"
#include "tracking/timer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QVariantList>

namespace {

const QString kTasks = QStringLiteral("tasks");
const QString kQueues = QStringLiteral("queues");

} // namespace

TaskManager::TaskManager(EntityCollection *companies, EntityCollection *projects,
                         EntityCollection *tickets, QObject *parent)
    : QObject(parent)
    , m_companies(companies)
    , m_projects(projects)
    , m_tickets(tickets)
{
    qRegisterMetaType<Task *>();
}

TaskManager::~TaskManager()
{
    for (const TaskTable &table : qAsConst(m_tasks))
        qDeleteAll(table);
    qDeleteAll(m_retired);
}

const QString &TaskManager::withoutTaskNote()
{
    static const QString text = QCoreApplication::translate("TaskManager", "Without task");
    return text;
}

QString TaskManager::currentCompany()
{
    return Globals::instance().options()->companyId();
}

// --- Finding and creating ------------------------------------------------

Task *TaskManager::getTask(bool *created, int projectId, int ticketId, const QString &note,
                           const QString &companyId)
{
    *created = false;
    if (projectId == -1 && ticketId == -1) {
        qInfo() << "Warning: QTaskManager::getTask projectId == -1 and ticketId == -1";
        return nullptr;
    }
    const QString company = companyId.isEmpty() ? currentCompany() : companyId;
    const QString key = taskKeyHash(projectId, ticketId, note);
    TaskTable &table = m_tasks[company];
    if (Task *task = table.value(key))
        return task;
    *created = true;
    auto *task = new Task(projectId, ticketId, note, this);
    table.insert(task->taskKey(), task);
    return task;
}

Task *TaskManager::taskFor(int projectId, int ticketId, const QString &note, const Task *model)
{
    bool created = false;
    Task *task = getTask(&created, projectId, ticketId, note);
    if (!task || !created)
        return task;
    if (!model) {
        if (const Ticket *current = ticket(ticketId))
            task->initFromTicket(current);
    } else if (ticketId != -1) {
        task->copyDetailsFrom(model);
    }
    return task;
}

Task *TaskManager::getTaskForTicket(const Ticket *ticket)
{
    if (!ticket)
        return nullptr;
    Task *task = taskFor(ticket->idProject(), ticket->id(), ticketTitle(ticket));
    if (task)
        task->initFromTicket(ticket);
    return task;
}

Task *TaskManager::getTaskForTicketId(int ticketId)
{
    const Ticket *found = Globals::instance().ticketById(ticketId);
    return found ? getTaskForTicket(found) : nullptr;
}

Ticket *TaskManager::ticket(int ticketId) const
{
    if (ticketId < 0)
        return nullptr;
    const int row = m_tickets->indexById(ticketId);
    return row < 0 ? nullptr : qobject_cast<Ticket *>(m_tickets->entityAt(row));
}

Task *TaskManager::findTask(const QString &key, const QString &companyId) const
{
    return m_tasks.value(companyId).value(key);
}

bool TaskManager::hasCompany(const QString &companyId) const
{
    for (const EntityBase *entity : m_companies->constList()) {
        const auto *company = qobject_cast<const Company *>(entity);
        if (company && company->uid() == companyId)
            return true;
    }
    return false;
}

bool TaskManager::hasProject(int projectId) const
{
    return m_projects->indexById(projectId) >= 0;
}

// --- Recent lists ----------------------------------------------------------

QList<Task *> &TaskManager::recentQueue()
{
    return m_recent[currentCompany()];
}

void TaskManager::touchTask(Task *task)
{
    if (!task)
        return;
    QList<Task *> &queue = recentQueue();
    const bool known = queue.removeAll(task) > 0;
    queue.prepend(task);
    if (!known)
        trimRecentQueue(queue, task->projectId(), RecentLimit);
}

void TaskManager::trimRecentQueue(QList<Task *> &queue, int projectId, int limit)
{
    // The first `limit` entries stay; behind them the project's tasks go.
    int kept = 0;
    for (auto it = queue.begin(); it != queue.end();) {
        if (kept < limit || (*it)->projectId() != projectId) {
            ++kept;
            ++it;
        } else {
            it = queue.erase(it);
        }
    }
}

QList<Task *> TaskManager::projectTasksList(int projectId)
{
    QList<Task *> result;
    for (Task *task : qAsConst(recentQueue())) {
        if (projectId == -1
            || (task->projectId() == projectId && task->note() != withoutTaskNote()))
            result.append(task);
        if (result.size() == RecentShown)
            break;
    }
    return result;
}

Task *TaskManager::taskForProject(int projectId)
{
    const QList<Task *> &queue = recentQueue();
    if (projectId == -1)
        return queue.isEmpty() ? nullptr : queue.first();
    for (Task *task : queue) {
        if (task->projectId() == projectId)
            return task;
    }
    return taskFor(projectId, -1, withoutTaskNote());
}

// --- Spent-time pulls --------------------------------------------------------

QDateTime TaskManager::monthStartAt(const QDateTime &nowUtc, int offsetSeconds)
{
    const QDate local = nowUtc.toOffsetFromUtc(offsetSeconds).date();
    return QDateTime(QDate(local.year(), local.month(), 1), QTime(0, 0), Qt::OffsetFromUTC,
                     offsetSeconds);
}

QDateTime TaskManager::monthStart() const
{
    return monthStartAt(QDateTime::currentDateTimeUtc(),
                        Globals::instance().options()->timezoneOffsetSeconds());
}

void TaskManager::pullSpentTime(Task *task)
{
    if (!task)
        return;
    if (task->ticketId() == -1) {
        pullMonthSpentTime(task, false);
        pullMonthSpentTime(task, true);
    } else {
        pullTotalSpentTime(task, false);
        pullTotalSpentTime(task, true);
    }
}

void TaskManager::pullMonthSpentTime(Task *task, bool bug)
{
    if (task->noteHash().isEmpty())
        return;
    QMap<QString, QString> filters;
    filters.insert(QStringLiteral("dta_from"), toIsoString(monthStart()));
    filters.insert(QStringLiteral("note_hash"), task->noteHash());
    if (bug)
        filters.insert(QStringLiteral("is_bug"), QStringLiteral("1"));
    requestSpentTime(task, filters, bug);
}

void TaskManager::pullTotalSpentTime(Task *task, bool bug)
{
    if (task->noteHash().isEmpty())
        return;
    QMap<QString, QString> filters;
    filters.insert(QStringLiteral("note_hash"), task->noteHash());
    if (bug)
        filters.insert(QStringLiteral("is_bug"), QStringLiteral("1"));
    requestSpentTime(task, filters, bug);
}

void TaskManager::requestSpentTime(Task *task, const QMap<QString, QString> &filters, bool bug)
{
    // The request belongs to the manager and the timers to the request, so
    // a pull that never ends (sign-out after a refused token) is released
    // with the manager at the latest.
    auto *timers = new EntityCollection(newTimer);
    auto *api = new IssuesStatsAPI(timers, this);
    timers->setParent(api);
    connect(api, &BaseAPI::error, this, [api] { api->deleteLater(); });
    connect(api, &BaseAPI::finished, this, [this, api, task, timers, bug] {
        if (api->replyRead()) {
            takeSpentTime(task, timers, bug);
        } else {
            // An unreadable answer says nothing of the time: it stays.
            qWarning().noquote() << "TaskManager: the spent time of task" << task->ticketId()
                                 << "is kept, the service's answer could not be read";
            emit taskUpdated(task);
        }
        api->deleteLater();
    });
    connect(api, &BaseAPI::error, this, [this, task] { emit taskUpdated(task); });
    connect(api, &BaseAPI::authenticationError, this, [api] { api->deleteLater(); });
    enqueueApiRequest(api, filters);
}

void TaskManager::takeSpentTime(Task *task, const EntityCollection *timers, bool bug)
{
    const Timer *first = timers->constList().isEmpty()
        ? nullptr
        : qobject_cast<const Timer *>(timers->constList().first());
    const int seconds = first ? first->spentSec() : 0;
    if (bug)
        task->setBugTime(seconds);
    else
        task->setSpentTime(seconds);
    const QString kind = task->ticketId() == -1
        ? QStringLiteral("non-ticket")
        : QStringLiteral("ticket #%1").arg(task->ticketNum());
    {
        QDebug line = qInfo().noquote();
        line << QStringLiteral("pulled %1 task from API").arg(kind);
        if (bug)
            line << "filters[is_bug]=1";
        line << seconds << "seconds";
    } // the line is written here, before the signal
    emit taskUpdated(task);
}

// --- Created timers ------------------------------------------------------------

void TaskManager::storeNoteHashOnTimerCreated(const Timer *timer)
{
    if (!timer)
        return;
    bool created = false;
    Task *task = getTask(&created, timer->idProject(), timer->idIssue(), timer->note());
    if (!task)
        return;
    if (created) {
        if (const Ticket *current = ticket(task->ticketId()))
            task->initFromTicket(current);
    }
    if (timer->noteHash() == task->noteHash())
        return;
    qDebug().noquote() << "TaskManager::storeNoteHashOnTimerCreated timer hash" << timer->noteHash()
                       << ", note" << timer->note() << "task hash" << task->noteHash() << ", note"
                       << task->note();
    task->setNoteHash(timer->noteHash());
    qInfo().noquote() << "hash received for task" << task->noteHash() << task->note();
    pullSpentTime(task);
}

// --- Persistence -----------------------------------------------------------------

QVariantMap TaskManager::tasksOf(const QString &companyId, const TaskTable &table) const
{
    const bool current = companyId == currentCompany();
    QVariantMap tasks;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const Task *task = it.value();
        if (task->spentTime() < 1 || (current && !hasProject(task->projectId())))
            continue;
        tasks.insert(it.key(), task->toVariant());
    }
    return tasks;
}

QVariant TaskManager::toVariant() const
{
    QVariantMap tasks;
    for (auto it = m_tasks.cbegin(); it != m_tasks.cend(); ++it) {
        if (hasCompany(it.key()))
            tasks.insert(it.key(), tasksOf(it.key(), it.value()));
    }
    QVariantMap queues;
    for (auto it = m_recent.cbegin(); it != m_recent.cend(); ++it) {
        QStringList keys;
        for (const Task *task : it.value())
            keys.append(task->taskKey());
        queues.insert(it.key(), keys);
    }
    return QVariantMap {{kTasks, tasks}, {kQueues, queues}};
}

QHash<QString, TaskManager::TaskTable> TaskManager::readTasks(const QVariantMap &stored)
{
    QHash<QString, TaskTable> result;
    for (auto company = stored.cbegin(); company != stored.cend(); ++company) {
        const QVariantMap entries = company.value().toMap();
        TaskTable table;
        for (const QVariant &entry : entries) {
            auto *task = new Task(-1, -1, QString(), this);
            task->fromVariant(entry);
            // Of two entries with one key, the later one in key order wins.
            delete table.value(task->taskKey());
            table.insert(task->taskKey(), task);
        }
        if (!table.isEmpty())
            result.insert(company.key(), table);
    }
    return result;
}

QHash<QString, QList<Task *>> TaskManager::readQueues(const QVariantMap &stored) const
{
    QHash<QString, QList<Task *>> result;
    for (auto company = stored.cbegin(); company != stored.cend(); ++company) {
        QList<Task *> queue;
        for (const QVariant &key : company.value().toList()) {
            if (Task *task = findTask(key.toString(), company.key()))
                queue.append(task);
        }
        if (!queue.isEmpty())
            result.insert(company.key(), queue);
    }
    return result;
}

void TaskManager::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    for (const TaskTable &table : qAsConst(m_tasks))
        m_retired.append(table.values());
    m_tasks = readTasks(map.value(kTasks).toMap());
    m_recent = readQueues(map.value(kQueues).toMap());
}
