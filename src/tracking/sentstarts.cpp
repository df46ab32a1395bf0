#include "sentstarts.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

SentStarts::SentStarts(QSqlDatabase database)
    : m_db(std::move(database))
{ }

bool SentStarts::open()
{
    QSqlQuery query(m_db);
    m_open = query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS sent_starts ("
                                       "id_action INTEGER PRIMARY KEY, sent_at INTEGER)"))
        && addSentAt();
    if (!m_open)
        qWarning().noquote() << "SentStarts: creating the table failed:"
                             << query.lastError().text();
    return m_open;
}

// A table of an earlier version has no column for the time.
bool SentStarts::addSentAt()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(sent_starts)")))
        return false;
    while (query.next()) {
        if (query.value(1).toString() == QLatin1String("sent_at"))
            return true;
    }
    QSqlQuery alter(m_db);
    if (alter.exec(QStringLiteral("ALTER TABLE sent_starts ADD COLUMN sent_at INTEGER")))
        return true;
    qWarning().noquote() << "SentStarts: adding the send time failed:" << alter.lastError().text();
    return false;
}

bool SentStarts::mark(qint64 startId, qint64 sentAtMs)
{
    if (!m_open && !open())
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO sent_starts (id_action, sent_at)"
                                 " VALUES (:id, :at)"));
    query.bindValue(QStringLiteral(":id"), startId);
    query.bindValue(QStringLiteral(":at"), sentAtMs);
    if (query.exec())
        return true;
    qWarning().noquote() << "SentStarts: marking start" << startId
                         << "failed:" << query.lastError().text();
    return false;
}

bool SentStarts::contains(qint64 startId) const
{
    return sentAt(startId) >= 0;
}

qint64 SentStarts::sentAt(qint64 startId) const
{
    if (!m_open)
        return -1;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT sent_at FROM sent_starts WHERE id_action = :id"));
    query.bindValue(QStringLiteral(":id"), startId);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).isNull() ? 0 : query.value(0).toLongLong();
}

void SentStarts::forget(qint64 startId)
{
    if (!m_open)
        return;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM sent_starts WHERE id_action = :id"));
    query.bindValue(QStringLiteral(":id"), startId);
    if (!query.exec())
        qWarning().noquote() << "SentStarts: forgetting start" << startId
                             << "failed:" << query.lastError().text();
}
