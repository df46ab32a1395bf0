#pragma once

#include "tracking/taskowner.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class EntityCollection;
class Task;
class Ticket;
class Timer;

// The registry of the signed-in user's tasks, per company: finds or creates
// the task of a project, ticket and note, keeps the recently used tasks,
// persists both and asks the service for a task's spent and bug seconds.
// The only place where tasks are created; it owns and deletes them, so a
// Task* stays valid while the manager lives. GUI thread only.
class TaskManager : public QObject, public TaskOwner
{
    Q_OBJECT

public:
    // The recent list keeps this many entries before it drops older tasks
    // of the same project; projectTasksList() gives at most RecentShown.
    static constexpr int RecentLimit = 20;
    static constexpr int RecentShown = 10;

    // The collections are the hub's; not owned.
    TaskManager(EntityCollection *companies, EntityCollection *projects, EntityCollection *tickets,
                QObject *parent = nullptr);
    ~TaskManager() override;

    // The note of every task on a project without a ticket.
    static const QString &withoutTaskNote();

    // The task of the company (empty: the current one) registered under the
    // key of project, ticket and note, or a new one; *created tells which.
    // Null (and a log line) when both ids are -1.
    Task *getTask(bool *created, int projectId, int ticketId, const QString &note,
                  const QString &companyId = QString());
    // getTask for the current company; a new task is filled from its ticket,
    // or from model.
    Task *taskFor(int projectId, int ticketId, const QString &note, const Task *model = nullptr);
    // The task of the ticket named by its title, refreshed from the ticket.
    Task *getTaskForTicket(const Ticket *ticket);
    Task *getTaskForTicketId(int ticketId);
    Ticket *ticket(int ticketId) const override;

    // The current company's recent tasks, most recent first: all of them, or
    // those of a project without its "Without task" task.
    QList<Task *> projectTasksList(int projectId = -1);
    // The most recent task (of the project); for a project without one, its
    // "Without task" task.
    Task *taskForProject(int projectId = -1);
    // Moves the task to the front of the current company's recent list.
    void touchTask(Task *task) override;

    // Asks the service for the task's seconds and bug seconds (this month's
    // for a task without a ticket); each answer updates the task and emits
    // taskUpdated. Nothing for a task without a note hash.
    void pullSpentTime(Task *task) override;

    // The first day of the month, 00:00, at the company offset, of now.
    static QDateTime monthStartAt(const QDateTime &nowUtc, int offsetSeconds);

    QVariant toVariant() const;
    // Replaces the tasks and recent lists with the stored ones.
    void fromVariant(const QVariant &variant);

public slots:
    // The service created a timer: its task takes the service's note hash
    // and, when that changed, pulls its seconds again.
    void storeNoteHashOnTimerCreated(const Timer *timer);

signals:
    // A pull of the task's seconds has ended, with new values or not.
    void taskUpdated(Task *task);

private:
    using TaskTable = QHash<QString, Task *>;

    QList<Task *> &recentQueue();
    static void trimRecentQueue(QList<Task *> &queue, int projectId, int limit);
    Task *findTask(const QString &key, const QString &companyId) const;
    bool hasCompany(const QString &companyId) const;
    bool hasProject(int projectId) const;
    QDateTime monthStart() const;
    static QString currentCompany();

    void pullMonthSpentTime(Task *task, bool bug);
    void pullTotalSpentTime(Task *task, bool bug);
    void requestSpentTime(Task *task, const QMap<QString, QString> &filters, bool bug);
    void takeSpentTime(Task *task, const EntityCollection *timers, bool bug);

    QVariantMap tasksOf(const QString &companyId, const TaskTable &table) const;
    QHash<QString, TaskTable> readTasks(const QVariantMap &stored);
    QHash<QString, QList<Task *>> readQueues(const QVariantMap &stored) const;

    QHash<QString, TaskTable> m_tasks;
    QHash<QString, QList<Task *>> m_recent;
    EntityCollection *m_companies;
    EntityCollection *m_projects;
    EntityCollection *m_tickets;
    // Tasks replaced by fromVariant; kept alive, since others may hold them.
    QList<Task *> m_retired;
};
