#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <array>
#include <deque>
#include <optional>

class WalSync;

// The table "actions" of the per-user cache database, on the connection of
// CacheStorage: one row per timer action, the lowest id at the head. The
// data of a row is one QVariant, scrambled with the action queue's seed.
//
// Every statement's outcome is checked and a failure logged, and nothing is
// lost to a failed statement:
// - an action whose insert fails waits in memory, and so does every action
//   after it, until the inserts succeed again in their order; a start that
//   waits so has a stand-in id (below -1) that its later actions refer to
//   and that is exchanged for the real row id once it is stored;
// - a row whose delete fails is left out of readHead() from then on and its
//   delete is tried again;
// - a timer id that could not be written into the rows of its start is
//   still handed out with them by readHead() and written again later;
// - once the table is empty, the oldest action waiting in memory is handed
//   out by readHead() (id kUnsavedRowId) when its timer is known to the
//   service: tracked time goes out while the disk stays full, in order, and
//   a delivered one is dropped from memory by remove(kUnsavedRowId).
//
// GUI thread only, like the connection.
class ActionStore
{
public:
    struct Row
    {
        qint64 id = -1;
        qint64 startId = -1;
        qint32 timerId = -1;
        int type = 0;
        QVariant data;
    };

    enum class Head { Found, Empty, Failed };

    // The id readHead() gives the action it hands out from memory.
    static constexpr qint64 kUnsavedRowId = 0;

    // The timer the engine runs, kept in the table "running_timer" while it
    // runs: a run that ends without its stop (killed, crashed, power lost)
    // leaves it there for the next run of the user to stop.
    struct Running
    {
        qint64 startId = -1;
        qint32 timerId = -1;
        QVariant timer; // Timer::toVariant of the running timer
        QDateTime alive; // the last moment it was known to run
    };

    // sync: what takes the connection's commits to the disk, when it is not
    // the connection itself.
    explicit ActionStore(QSqlDatabase database, WalSync *sync = nullptr);
    // Names in the log the actions still waiting in memory: they are lost.
    ~ActionStore();
    ActionStore(const ActionStore &) = delete;
    ActionStore &operator=(const ActionStore &) = delete;

    // Creates the table and its index; true when they exist.
    bool open();

    // Stores an action and returns the id of its start row: for a start
    // (type 1) the new row's id, else startId as given.
    qint64 insert(qint32 timerId, qint64 startId, int type, const QVariant &data);
    // The current id of a start row id handed out by insert(): a stand-in
    // is exchanged for the real id once its row is stored.
    qint64 resolvedStartId(qint64 startId) const;

    // Retries what failed before: the inserts waiting in memory, deletes
    // and timer ids. True when nothing waits any more.
    bool retryPending();
    bool hasUnsavedActions() const { return !m_unsaved.empty(); }

    Head readHead(Row &row);
    // Deletes one row. The delete of a head that more rows follow is not
    // synced to the disk on its own (see UnsyncedCommit).
    bool remove(qint64 id);
    // Deletes an accepted start row and gives its timer id to the rows of
    // that start still without one, both or neither.
    bool removeStart(qint64 id, qint32 timerId);
    // Deletes the start row and every stored row of that start; returns the
    // number of rows deleted, -1 on failure.
    int removeTimer(qint64 startId);

    int unsavedCount() const { return int(m_unsaved.size()); }

    bool saveRunning(const Running &running);
    // False when no timer was left running (or it cannot be read).
    bool readRunning(Running &running);
    bool clearRunning();

private:
    struct Unsaved
    {
        qint32 timerId;
        qint64 startId; // for a start: its own stand-in id
        int type;
        QVariant data; // scrambled
    };

    qint64 insertRow(const Unsaved &action);
    bool flushUnsaved();
    bool readUnsavedHead(Row &row);
    bool setTimerId(qint64 startId, qint32 timerId);
    bool retryDeletes();
    bool retryTimerIds();
    qint32 learnedTimerId(qint64 startId, qint32 timerId, int type) const;
    void forgetLearnedTimerIds();
    bool isDrainingHead(qint64 id) const;

    // The statements every activity minute runs, prepared once for the
    // connection: parsing one cost more than running it. A statement is
    // prepared again after it failed and once the connection was closed
    // (which ends every statement of it).
    enum Statement { InsertAction, ReadHead, DeleteAction, SaveRunning, StatementCount };
    struct Prepared
    {
        std::optional<QSqlQuery> query;
        bool ready = false;
    };
    QSqlQuery &prepared(Statement which, const QString &sql);
    bool runPrepared(Statement which, const char *what);

    QSqlDatabase m_db;
    WalSync *m_sync;
    bool m_open = false;
    std::deque<Unsaved> m_unsaved;
    qint64 m_nextStandIn = -2;
    // The oldest action in memory is out with the service: nothing behind
    // it is stored before its fate is known, so the order stays.
    bool m_unsavedHeadOut = false;
    // The running timer's record could not be deleted: its stop was made.
    bool m_runningClearPending = false;
    // Stand-in start ids whose start row is stored now.
    QHash<qint64, qint64> m_storedStarts;
    // Rows whose delete failed: never handed out again.
    QSet<qint64> m_undeleted;
    // Timer ids of accepted starts that rows may still lack: rows whose
    // update failed, and actions still waiting in memory.
    QHash<qint64, qint32> m_learnedTimerIds;
    // Starts whose timer id is not written into their rows yet.
    QSet<qint64> m_unwrittenTimerIds;
    // The last head read, and whether another row followed it then.
    qint64 m_headId = -1;
    bool m_moreAfterHead = false;
    std::array<Prepared, StatementCount> m_prepared;
};
