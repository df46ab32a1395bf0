#include "actionstore.h"

#include "core/scrambler.h"
#include "core/sqlitefile.h"
#include "core/walsync.h"

#include <QDebug>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringList>

namespace {

constexpr int kStartType = 1;

bool run(QSqlQuery &query, const char *what)
{
    return execLogged(query, "ActionStore", what);
}

bool runText(QSqlQuery &query, const QString &sql, const char *what)
{
    return execLogged(query, sql, "ActionStore", what);
}

// Whether the driver still holds the prepared statement of query: closing
// the connection ends them all.
bool hasStatement(const QSqlQuery &query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0
        && *static_cast<void *const *>(handle.constData()) != nullptr;
}

// For the log: the action types of ActionQueue.
const char *describeType(int type)
{
    switch (type) {
    case kStartType:
        return "a start";
    case 2:
        return "a stop";
    case 3:
        return "a screenshot";
    case 4:
        return "an activity minute";
    case 5:
        return "a note change";
    case 6:
        return "a bug change";
    }
    return "an action of an unknown type";
}

// Deleting a delivered row while more rows wait behind it skips the disk
// sync of its own commit: the next synced commit (the delete that empties
// the table, or any insert) takes it to the disk with everything before it.
// Where a WalSync syncs the commits, the commit asks it for no sync; the
// connection already runs at the level that leaves the syncs to it, set
// once when it attached, so nothing is asked of SQLite here. Elsewhere the
// commit runs at that level and the connection's own comes back after it.
// An application crash loses none of these deletes; a power loss may bring
// back rows delivered since the last sync, which are then sent again, as
// after a crash between the service's reply and the delete. A sync per
// delivered row held a long offline backlog to a few hundred rows a second.
class UnsyncedCommit
{
public:
    UnsyncedCommit(const QSqlDatabase &db, WalSync *sync, bool wanted)
        : m_db(db)
        , m_lazy(wanted ? sync : nullptr)
    {
        if (!wanted || (sync && sync->isAttached()))
            return;
        QSqlQuery query(m_db);
        if (query.exec(QStringLiteral("PRAGMA synchronous")) && query.next())
            m_level = query.value(0).toInt();
        // Levels: 0 off, 1 normal (no sync per commit in WAL mode), 2 full.
        m_restore = m_level > 1 && query.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    ~UnsyncedCommit()
    {
        if (!m_restore)
            return;
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("PRAGMA synchronous = %1").arg(m_level)))
            qWarning().noquote() << "ActionStore: cannot restore the sync level:"
                                 << query.lastError().text();
    }
    UnsyncedCommit(const UnsyncedCommit &) = delete;
    UnsyncedCommit &operator=(const UnsyncedCommit &) = delete;

private:
    QSqlDatabase m_db;
    WalSync::Lazy m_lazy;
    int m_level = -1;
    bool m_restore = false;
};

} // namespace

ActionStore::ActionStore(QSqlDatabase database, WalSync *sync)
    : m_db(std::move(database))
    , m_sync(sync)
{ }

ActionStore::~ActionStore()
{
    // Not stored here: the connection may belong to the next user by now.
    if (m_unsaved.empty())
        return;
    qWarning().noquote() << "ActionStore:" << m_unsaved.size()
                         << "actions could not be stored and are lost with this run";
    for (const Unsaved &action : m_unsaved)
        qWarning().noquote() << "ActionStore: lost:" << describeType(action.type) << "of timer"
                             << action.timerId;
}

bool ActionStore::open()
{
    QSqlQuery query(m_db);
    // The index keeps the timer id's back-fill of each accepted start from
    // scanning the whole table: a long offline backlog drains in linear time.
    m_open = runText(query,
                     QStringLiteral("CREATE TABLE IF NOT EXISTS actions ("
                                    "id INTEGER PRIMARY KEY, "
                                    "id_start_action INTEGER NOT NULL, "
                                    "id_timer INTEGER NOT NULL, "
                                    "type INTEGER NOT NULL, "
                                    "data BLOB)"),
                     "creating the table")
        && runText(query,
                   QStringLiteral("CREATE INDEX IF NOT EXISTS actions_id_start_action"
                                  " ON actions (id_start_action)"),
                   "creating the index")
        && runText(query,
                   QStringLiteral("CREATE TABLE IF NOT EXISTS running_timer ("
                                  "id INTEGER PRIMARY KEY CHECK (id = 1), "
                                  "id_start_action INTEGER NOT NULL, "
                                  "id_timer INTEGER NOT NULL, "
                                  "data BLOB, "
                                  "alive TEXT)"),
                   "creating the running timer's table");
    return m_open;
}

// --- Storing -------------------------------------------------------------------

qint64 ActionStore::insert(qint32 timerId, qint64 startId, int type, const QVariant &data)
{
    const bool isStart = type == kStartType;
    Unsaved action {timerId, isStart ? m_nextStandIn-- : resolvedStartId(startId), type,
                    encodeCacheVariant(data, StoreSeed::ActionQueue)};
    if (m_unsaved.empty()) {
        const qint64 id = insertRow(action);
        if (id != -1)
            return isStart ? id : action.startId;
    }
    // Behind the actions already waiting, so that the order stays.
    m_unsaved.push_back(action);
    if (m_unsaved.size() > 1)
        flushUnsaved();
    if (!m_unsaved.empty())
        qWarning().noquote() << "ActionStore: action of type" << type
                             << "kept in memory until it can be stored," << m_unsaved.size()
                             << "waiting";
    return resolvedStartId(action.startId);
}

qint64 ActionStore::resolvedStartId(qint64 startId) const
{
    return startId < -1 ? m_storedStarts.value(startId, startId) : startId;
}

qint32 ActionStore::learnedTimerId(qint64 startId, qint32 timerId, int type) const
{
    if (timerId != -1 || type == kStartType)
        return timerId;
    return m_learnedTimerIds.value(startId, -1);
}

qint64 ActionStore::insertRow(const Unsaved &action)
{
    const bool isStart = action.type == kStartType;
    const qint64 startId = resolvedStartId(action.startId);
    if (!isStart && startId < -1)
        return -1; // its start is not stored yet
    if (!m_open && !open())
        return -1;
    // A start refers to itself: the insert and the update stand or fall
    // together.
    if (isStart && !m_db.transaction()) {
        qWarning().noquote() << "ActionStore: cannot begin a transaction:"
                             << m_db.lastError().text();
        return -1;
    }
    QSqlQuery &insert
        = prepared(InsertAction,
                   QStringLiteral("INSERT INTO actions (id_start_action, id_timer, type, data)"
                                  " VALUES (:id_start_action, :id_timer, :type, :data)"));
    insert.bindValue(QStringLiteral(":id_start_action"), isStart ? qint64(-1) : startId);
    insert.bindValue(QStringLiteral(":id_timer"),
                     learnedTimerId(startId, action.timerId, action.type));
    insert.bindValue(QStringLiteral(":type"), action.type);
    insert.bindValue(QStringLiteral(":data"), action.data.toByteArray());
    const bool stored = runPrepared(InsertAction, "storing an action");
    // The kept statement does not keep the data (a screenshot's picture)
    // until the next action.
    insert.bindValue(QStringLiteral(":data"), QVariant());
    if (!stored) {
        if (isStart)
            m_db.rollback();
        return -1;
    }
    if (!isStart)
        return startId;

    const qint64 id = insert.lastInsertId().toLongLong();
    QSqlQuery update(m_db);
    update.prepare(QStringLiteral("UPDATE actions SET id_start_action = :id_start_action"
                                  " WHERE id = :id"));
    update.bindValue(QStringLiteral(":id_start_action"), id);
    update.bindValue(QStringLiteral(":id"), id);
    if (!run(update, "marking a start") || !m_db.commit()) {
        qWarning().noquote() << "ActionStore: start not stored:" << m_db.lastError().text();
        m_db.rollback();
        return -1;
    }
    return id;
}

bool ActionStore::flushUnsaved()
{
    if (m_unsavedHeadOut)
        return false;
    const size_t waiting = m_unsaved.size();
    while (!m_unsaved.empty()) {
        const Unsaved &action = m_unsaved.front();
        const qint64 id = insertRow(action);
        if (id == -1)
            return false;
        if (action.type == kStartType)
            m_storedStarts.insert(action.startId, id);
        m_unsaved.pop_front();
    }
    if (waiting > 0)
        qInfo().noquote() << "ActionStore:" << waiting << "actions kept in memory are stored now";
    forgetLearnedTimerIds();
    return true;
}

// --- Reading -------------------------------------------------------------------

ActionStore::Head ActionStore::readHead(Row &row)
{
    if (!m_open && !open())
        return Head::Failed;
    QString sql = QStringLiteral("SELECT id, id_start_action, id_timer, type, data FROM actions");
    if (!m_undeleted.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < m_undeleted.size(); ++i)
            marks << QStringLiteral("?");
        sql += QStringLiteral(" WHERE id NOT IN (%1)").arg(marks.join(QLatin1Char(',')));
    }
    // The second row tells whether more wait behind the head.
    sql += QStringLiteral(" ORDER BY id ASC LIMIT 2");
    // Without rows to pass over, the kept statement reads the head.
    std::optional<QSqlQuery> own;
    if (!m_undeleted.isEmpty()) {
        own.emplace(m_db);
        own->setForwardOnly(true);
        own->prepare(sql);
        for (qint64 id : qAsConst(m_undeleted))
            own->addBindValue(id);
    }
    QSqlQuery &query = own ? *own : prepared(ReadHead, sql);
    // A statement left reading would hold the log's snapshot open.
    const auto done = qScopeGuard([&query] { query.finish(); });
    if (!(own ? run(query, "reading the head") : runPrepared(ReadHead, "reading the head")))
        return Head::Failed;
    if (!query.next()) {
        if (query.lastError().isValid()) {
            qWarning().noquote() << "ActionStore: reading the head failed:"
                                 << query.lastError().text();
            return Head::Failed;
        }
        return readUnsavedHead(row) ? Head::Found : Head::Empty;
    }
    row.id = query.value(0).toLongLong();
    row.startId = query.value(1).toLongLong();
    row.type = query.value(3).toInt();
    row.timerId = learnedTimerId(row.startId, query.value(2).toInt(), row.type);
    row.data = decodeCacheVariant(query.value(4), StoreSeed::ActionQueue);
    m_headId = row.id;
    m_moreAfterHead = query.next();
    return Head::Found;
}

// Nothing stored is ahead of the oldest action in memory. It goes out when
// the service knows its timer; a start waits, and so does all behind it.
bool ActionStore::readUnsavedHead(Row &row)
{
    if (m_unsaved.empty())
        return false;
    const Unsaved &action = m_unsaved.front();
    const qint64 startId = resolvedStartId(action.startId);
    const qint32 timerId = learnedTimerId(startId, action.timerId, action.type);
    if (action.type == kStartType || startId < 0 || timerId == -1)
        return false;
    row.id = kUnsavedRowId;
    row.startId = startId;
    row.timerId = timerId;
    row.type = action.type;
    row.data = decodeCacheVariant(QVariant(action.data.toByteArray()), StoreSeed::ActionQueue);
    m_headId = kUnsavedRowId;
    m_moreAfterHead = false;
    m_unsavedHeadOut = true;
    qInfo().noquote() << "ActionStore:" << describeType(action.type) << "of timer" << timerId
                      << "goes out from memory:" << m_unsaved.size() << "actions cannot be stored";
    return true;
}

// --- Removing ------------------------------------------------------------------

bool ActionStore::remove(qint64 id)
{
    if (id == kUnsavedRowId) {
        if (m_unsavedHeadOut && !m_unsaved.empty())
            m_unsaved.pop_front();
        m_unsavedHeadOut = false;
        forgetLearnedTimerIds();
        return true;
    }
    const UnsyncedCommit unsynced(m_db, m_sync, isDrainingHead(id));
    prepared(DeleteAction, QStringLiteral("DELETE FROM actions WHERE id = :id"))
        .bindValue(QStringLiteral(":id"), id);
    if (runPrepared(DeleteAction, "deleting a row")) {
        m_undeleted.remove(id);
        return true;
    }
    m_undeleted.insert(id);
    return false;
}

bool ActionStore::setTimerId(qint64 startId, qint32 timerId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE actions SET id_timer = :id_timer"
                                 " WHERE id_start_action = :id_start_action AND id_timer = -1"));
    query.bindValue(QStringLiteral(":id_timer"), timerId);
    query.bindValue(QStringLiteral(":id_start_action"), startId);
    return run(query, "setting the timer id");
}

bool ActionStore::removeStart(qint64 id, qint32 timerId)
{
    // Actions still in memory get the id when they are stored.
    m_learnedTimerIds.insert(id, timerId);
    const UnsyncedCommit unsynced(m_db, m_sync, isDrainingHead(id));
    const bool began = m_db.transaction();
    if (began && remove(id) && setTimerId(id, timerId) && m_db.commit()) {
        m_unwrittenTimerIds.remove(id);
        if (m_unsaved.empty())
            forgetLearnedTimerIds();
        return true;
    }
    qWarning().noquote() << "ActionStore: accepted start" << id
                         << "not removed:" << m_db.lastError().text();
    if (began)
        m_db.rollback();
    m_undeleted.insert(id);
    m_unwrittenTimerIds.insert(id);
    return false;
}

bool ActionStore::isDrainingHead(qint64 id) const
{
    return id == m_headId && m_moreAfterHead;
}

int ActionStore::removeTimer(qint64 startId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM actions WHERE id_start_action = :id_start_action"));
    query.bindValue(QStringLiteral(":id_start_action"), startId);
    if (run(query, "deleting the rows of a timer")) {
        m_undeleted.remove(startId);
        return query.numRowsAffected();
    }
    // At least the head must go; the rows behind it are dropped one by one.
    remove(startId);
    return -1;
}

// --- Retrying ------------------------------------------------------------------

bool ActionStore::retryDeletes()
{
    const QSet<qint64> ids = m_undeleted;
    for (qint64 id : ids) {
        // An accepted start goes only once its rows hold the timer id.
        if (!m_unwrittenTimerIds.contains(id))
            remove(id);
    }
    return m_undeleted.isEmpty();
}

bool ActionStore::retryTimerIds()
{
    const QSet<qint64> starts = m_unwrittenTimerIds;
    for (qint64 startId : starts) {
        if (setTimerId(startId, m_learnedTimerIds.value(startId, -1)))
            m_unwrittenTimerIds.remove(startId);
    }
    forgetLearnedTimerIds();
    return m_unwrittenTimerIds.isEmpty();
}

void ActionStore::forgetLearnedTimerIds()
{
    if (!m_unsaved.empty())
        return;
    for (auto it = m_learnedTimerIds.begin(); it != m_learnedTimerIds.end();) {
        if (m_unwrittenTimerIds.contains(it.key()))
            ++it;
        else
            it = m_learnedTimerIds.erase(it);
    }
}

bool ActionStore::retryPending()
{
    // Called with nothing out with the service: a head out from memory that
    // was not delivered is stored or handed out again in its place.
    m_unsavedHeadOut = false;
    if (!m_open)
        open();
    if (m_runningClearPending)
        clearRunning();
    bool done = m_open;
    done = retryTimerIds() && done;
    done = retryDeletes() && done;
    done = flushUnsaved() && done;
    return done;
}

// --- The running timer ---------------------------------------------------------

bool ActionStore::saveRunning(const Running &running)
{
    if (!m_open && !open())
        return false;
    QSqlQuery &query = prepared(SaveRunning,
                                QStringLiteral("INSERT OR REPLACE INTO running_timer"
                                               " (id, id_start_action, id_timer, data, alive)"
                                               " VALUES (1, :id_start_action, :id_timer, :data,"
                                               " :alive)"));
    query.bindValue(QStringLiteral(":id_start_action"), running.startId);
    query.bindValue(QStringLiteral(":id_timer"), running.timerId);
    query.bindValue(QStringLiteral(":data"),
                    encodeCacheVariant(running.timer, StoreSeed::ActionQueue).toByteArray());
    query.bindValue(QStringLiteral(":alive"), running.alive.toUTC().toString(Qt::ISODateWithMs));
    if (!runPrepared(SaveRunning, "keeping the running timer"))
        return false;
    m_runningClearPending = false;
    return true;
}

bool ActionStore::readRunning(Running &running)
{
    if (!m_open && !open())
        return false;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!runText(query,
                 QStringLiteral("SELECT id_start_action, id_timer, data, alive FROM running_timer"),
                 "reading the running timer")
        || !query.next())
        return false;
    running.startId = query.value(0).toLongLong();
    running.timerId = query.value(1).toInt();
    running.timer = decodeCacheVariant(query.value(2), StoreSeed::ActionQueue);
    running.alive = QDateTime::fromString(query.value(3).toString(), Qt::ISODateWithMs);
    return true;
}

bool ActionStore::clearRunning()
{
    if (!m_open && !open())
        return false;
    QSqlQuery query(m_db);
    // Its stop is made: a record left behind would stop the timer again at
    // an earlier time in the next run.
    m_runningClearPending = !runText(query, QStringLiteral("DELETE FROM running_timer"),
                                     "forgetting the running timer");
    return !m_runningClearPending;
}

// --- Kept statements -----------------------------------------------------------

QSqlQuery &ActionStore::prepared(Statement which, const QString &sql)
{
    Prepared &statement = m_prepared[which];
    if (!statement.query || !statement.ready || !hasStatement(*statement.query)) {
        statement.query.emplace(m_db);
        statement.query->setForwardOnly(true);
        // A failed preparation fails the run, which logs the driver's error.
        statement.ready = statement.query->prepare(sql);
    }
    return *statement.query;
}

bool ActionStore::runPrepared(Statement which, const char *what)
{
    Prepared &statement = m_prepared[which];
    if (run(*statement.query, what))
        return true;
    statement.ready = false;
    return false;
}
