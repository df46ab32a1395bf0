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
                                       "id_action INTEGER PRIMARY KEY)"));
    if (!m_open)
        qWarning().noquote() << "SentStarts: creating the table failed:"
                             << query.lastError().text();
    return m_open;
}

bool SentStarts::mark(qint64 startId)
{
    if (!m_open && !open())
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT OR IGNORE INTO sent_starts (id_action) VALUES (:id)"));
    query.bindValue(QStringLiteral(":id"), startId);
    if (query.exec())
        return true;
    qWarning().noquote() << "SentStarts: marking start" << startId
                         << "failed:" << query.lastError().text();
    return false;
}

bool SentStarts::contains(qint64 startId) const
{
    if (!m_open)
        return false;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT 1 FROM sent_starts WHERE id_action = :id"));
    query.bindValue(QStringLiteral(":id"), startId);
    return query.exec() && query.next();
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
