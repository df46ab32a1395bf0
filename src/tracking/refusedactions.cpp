#include "refusedactions.h"

#include "core/scrambler.h"
#include "core/sqlitefile.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantMap>

namespace {

bool exec(QSqlQuery &query, const char *what)
{
    return execLogged(query, "RefusedActions", what);
}

bool execText(QSqlQuery &query, const QString &sql, const char *what)
{
    return execLogged(query, sql, "RefusedActions", what);
}

// A stored action as a log line shows it: bytes (a screenshot's picture)
// by their size only.
QString valueText(const QVariant &value)
{
    if (value.type() == QVariant::ByteArray)
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    if (value.type() == QVariant::DateTime)
        return value.toDateTime().toUTC().toString(Qt::ISODate);
    if (value.canConvert<QVariantMap>() && value.type() == QVariant::Map) {
        const QVariantMap map = value.toMap();
        QStringList items;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            items << it.key() + QLatin1Char('=') + valueText(it.value());
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return value.toString();
}

} // namespace

RefusedActions::RefusedActions(QSqlDatabase database)
    : m_db(std::move(database))
{ }

bool RefusedActions::open()
{
    QSqlQuery query(m_db);
    m_open = execText(query,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS refused_actions ("
                                     "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                     "id_action INTEGER NOT NULL, "
                                     "id_start_action INTEGER NOT NULL, "
                                     "id_timer INTEGER NOT NULL, "
                                     "type INTEGER NOT NULL, "
                                     "data BLOB, "
                                     "status INTEGER NOT NULL, "
                                     "reply BLOB, "
                                     "refused_at TEXT)"),
                      "creating the table")
        && execText(query,
                    QStringLiteral("CREATE TABLE IF NOT EXISTS action_refusal ("
                                   "id INTEGER PRIMARY KEY CHECK (id = 1), "
                                   "id_action INTEGER NOT NULL, "
                                   "status INTEGER NOT NULL, "
                                   "count INTEGER NOT NULL, "
                                   "first_at TEXT)"),
                    "creating the streak's table");
    m_hasStreak = m_open && readStreak().rowId != -1;
    return m_open;
}

RefusedActions::Refusal RefusedActions::readStreak() const
{
    Refusal streak;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT id_action, status, count, first_at FROM action_refusal"))
        && query.next()) {
        streak.rowId = query.value(0).toLongLong();
        streak.status = query.value(1).toInt();
        streak.count = query.value(2).toInt();
        streak.first = QDateTime::fromString(query.value(3).toString(), Qt::ISODateWithMs);
    }
    return streak;
}

bool RefusedActions::saveStreak(const Refusal &streak)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO action_refusal"
                                 " (id, id_action, status, count, first_at)"
                                 " VALUES (1, :id_action, :status, :count, :first_at)"));
    query.bindValue(QStringLiteral(":id_action"), streak.rowId);
    query.bindValue(QStringLiteral(":status"), streak.status);
    query.bindValue(QStringLiteral(":count"), streak.count);
    query.bindValue(QStringLiteral(":first_at"), streak.first.toUTC().toString(Qt::ISODateWithMs));
    return exec(query, "keeping the streak");
}

bool RefusedActions::noteRefusal(qint64 rowId, int status, const QDateTime &now, Refusal *out)
{
    if (!m_open && !open())
        return false;
    Refusal streak = readStreak();
    // A clock set back makes a new streak rather than a span that never ends.
    if (streak.rowId != rowId || streak.status != status || !streak.first.isValid()
        || streak.first > now)
        streak = {rowId, status, 0, now};
    ++streak.count;
    m_hasStreak = true;
    saveStreak(streak);
    if (out)
        *out = streak;
    return streak.count >= kRefusalsToSetAside && streak.first.msecsTo(now) >= kSpanToSetAsideMs;
}

void RefusedActions::clearStreak()
{
    if (!m_open || !m_hasStreak)
        return;
    QSqlQuery query(m_db);
    m_hasStreak
        = !execText(query, QStringLiteral("DELETE FROM action_refusal"), "ending the streak");
}

int RefusedActions::move(const QString &copySql, const QString &where, qint64 key,
                         const std::function<void(QSqlQuery &)> &bind)
{
    if (!m_open && !open())
        return -1;
    if (!m_db.transaction()) {
        qWarning().noquote() << "RefusedActions: cannot begin a transaction:"
                             << m_db.lastError().text();
        return -1;
    }
    QSqlQuery last(m_db);
    qint64 movedAfter = 0;
    if (last.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM refused_actions"))
        && last.next())
        movedAfter = last.value(0).toLongLong();
    QSqlQuery copy(m_db);
    copy.prepare(QStringLiteral("INSERT INTO refused_actions"
                                " (id_action, id_start_action, id_timer, type, data, status, reply,"
                                " refused_at) ")
                 + copySql);
    bind(copy);
    copy.bindValue(QStringLiteral(":key"), key);
    QSqlQuery remove(m_db);
    remove.prepare(QStringLiteral("DELETE FROM actions WHERE ") + where);
    remove.bindValue(QStringLiteral(":key"), key);
    if (!exec(copy, "setting rows aside") || !exec(remove, "removing rows set aside")
        || copy.numRowsAffected() != remove.numRowsAffected() || !m_db.commit()) {
        m_db.rollback();
        return -1;
    }
    m_movedAfter = movedAfter;
    return remove.numRowsAffected();
}

int RefusedActions::setAside(qint64 rowId, bool wholeTimer, int status, const QByteArray &reply,
                             const QDateTime &now)
{
    const QString where
        = wholeTimer ? QStringLiteral("id_start_action = :key") : QStringLiteral("id = :key");
    const int moved
        = move(QStringLiteral("SELECT id, id_start_action, id_timer, type, data,"
                              " :status, :reply, :at FROM actions WHERE ")
                   + where,
               where, rowId, [&](QSqlQuery &query) {
                   query.bindValue(QStringLiteral(":status"), status);
                   query.bindValue(QStringLiteral(":reply"), reply);
                   query.bindValue(QStringLiteral(":at"), now.toUTC().toString(Qt::ISODateWithMs));
               });
    if (moved >= 0)
        clearStreak();
    return moved;
}

// The latest start set aside under that row id: row ids come back once the
// table "actions" has emptied.
static const char kStartOf[] = "(SELECT %1 FROM refused_actions r WHERE r.id_action ="
                               " a.id_start_action AND r.type = 1 ORDER BY r.id DESC LIMIT 1)";

int RefusedActions::followStart(qint64 rowId, const QDateTime &now)
{
    return move(QStringLiteral("SELECT a.id, a.id_start_action, a.id_timer, a.type, a.data, %1,"
                               " %2, :at FROM actions a WHERE a.id = :key")
                    .arg(QString::fromLatin1(kStartOf).arg(QStringLiteral("r.status")),
                         QString::fromLatin1(kStartOf).arg(QStringLiteral("r.reply"))),
                QStringLiteral("id = :key"), rowId, [&](QSqlQuery &query) {
                    query.bindValue(QStringLiteral(":at"), now.toUTC().toString(Qt::ISODateWithMs));
                });
}

bool RefusedActions::isStartSetAside(qint64 startId) const
{
    if (!m_open)
        return false;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT 1 FROM refused_actions"
                                 " WHERE id_action = :id AND type = 1 LIMIT 1"));
    query.bindValue(QStringLiteral(":id"), startId);
    return query.exec() && query.next();
}

QStringList RefusedActions::describeLastMoved() const
{
    QStringList lines;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id_action, id_start_action, id_timer, type, data, status,"
                                 " reply FROM refused_actions WHERE id > :after ORDER BY id"));
    query.bindValue(QStringLiteral(":after"), m_movedAfter);
    if (!query.exec())
        return lines;
    while (query.next()) {
        const QVariant data = decodeCacheVariant(query.value(4), StoreSeed::ActionQueue);
        lines << QStringLiteral("row %1 (type %2, start %3, timer %4, HTTP %5): %6; reply: %7")
                     .arg(query.value(0).toLongLong())
                     .arg(query.value(3).toInt())
                     .arg(query.value(1).toLongLong())
                     .arg(query.value(2).toInt())
                     .arg(query.value(5).toInt())
                     .arg(valueText(data), QString::fromUtf8(query.value(6).toByteArray()));
    }
    return lines;
}
