#include "leftoverstores.h"

#include "core/sqlitefile.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

const char *const kOwner = "LeftoverStores";

bool runText(QSqlQuery &query, const QString &sql, const char *what)
{
    return execLogged(query, sql, kOwner, what);
}

QSet<QString> tablesOf(const QSqlDatabase &db, const QString &schema)
{
    QSqlQuery query(db);
    QSet<QString> tables;
    if (!runText(
            query,
            QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'").arg(schema),
            "reading the tables"))
        return tables;
    while (query.next())
        tables.insert(query.value(0).toString());
    return tables;
}

// The columns of the leftover's table that the user's file has too, but id.
QStringList sharedColumns(const QSqlDatabase &db, const QString &table)
{
    QStringList columns[2];
    const char *const schemas[2] = {"main", "leftover"};
    for (int i = 0; i < 2; ++i) {
        QSqlQuery query(db);
        if (!runText(query, QStringLiteral("PRAGMA %1.table_info(%2)").arg(schemas[i], table),
                     "reading the columns"))
            return {};
        while (query.next())
            columns[i] << query.value(1).toString();
    }
    QStringList shared;
    for (const QString &column : qAsConst(columns[1]))
        if (column != QLatin1String("id") && columns[0].contains(column))
            shared << column;
    return shared;
}

// The ids of the leftover's rows of "actions" moved past the file's own.
QString moved(const QString &column, qint64 offset)
{
    return QStringLiteral("CASE WHEN %1 > 0 THEN %1 + %2 ELSE %1 END").arg(column).arg(offset);
}

} // namespace

LeftoverStores::LeftoverStores(QSqlDatabase database)
    : m_db(std::move(database))
{ }

int LeftoverStores::merge(const QStringList &paths)
{
    int actions = 0;
    for (const QString &path : paths)
        actions += mergeOne(path);
    return actions;
}

int LeftoverStores::mergeOne(const QString &path)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("ATTACH DATABASE :path AS leftover"));
    query.bindValue(QStringLiteral(":path"), path);
    if (!execLogged(query, kOwner, "opening a store left elsewhere")) {
        qWarning().noquote() << "LeftoverStores:" << path << "is kept for recovery";
        return 0;
    }
    QString token;
    int actions = 0;
    bool taken = tokenOf(token)
        && runText(query,
                   QStringLiteral("CREATE TABLE IF NOT EXISTS merged_stores"
                                  " (token TEXT PRIMARY KEY)"),
                   "creating the table of merged stores");
    bool before = false;
    if (taken && m_db.transaction()) {
        query.prepare(QStringLiteral("SELECT 1 FROM main.merged_stores WHERE token = :token"));
        query.bindValue(QStringLiteral(":token"), token);
        taken = execLogged(query, kOwner, "looking up the store");
        before = taken && query.next();
        query.finish();
        QSqlQuery last(m_db);
        taken = taken
            && (before
                || (runText(last, QStringLiteral("SELECT coalesce(max(id), 0) FROM main.actions"),
                            "reading the last action")
                    && last.next() && copyRows(last.value(0).toLongLong(), actions)));
        last.finish();
        if (taken && !before) {
            query.prepare(QStringLiteral("INSERT INTO main.merged_stores (token) VALUES (:token)"));
            query.bindValue(QStringLiteral(":token"), token);
            taken = execLogged(query, kOwner, "recording the store");
        }
        if (!taken || !m_db.commit()) {
            qWarning().noquote() << "LeftoverStores: cannot take the actions of" << path << ":"
                                 << m_db.lastError().text();
            m_db.rollback();
            taken = false;
            actions = 0;
        }
    } else if (taken) {
        qWarning().noquote() << "LeftoverStores: cannot begin a transaction:"
                             << m_db.lastError().text();
        taken = false;
    }
    runText(query, QStringLiteral("DETACH DATABASE leftover"), "closing the store left elsewhere");
    if (!taken) {
        qWarning().noquote() << "LeftoverStores:" << path << "is kept for recovery";
        return 0;
    }
    if (before)
        qInfo().noquote() << "LeftoverStores: the actions of" << path << "were taken before";
    else
        qInfo().noquote() << "LeftoverStores:" << actions << "actions of" << path
                          << "(kept there while" << m_db.databaseName()
                          << "could not be written) are back in their place";
    remove(path);
    return actions;
}

// The leftover's token, written into it when it has none yet.
bool LeftoverStores::tokenOf(QString &token)
{
    QSqlQuery query(m_db);
    if (!runText(query,
                 QStringLiteral("CREATE TABLE IF NOT EXISTS leftover.store_token"
                                " (token TEXT NOT NULL)"),
                 "creating the store's token")
        || !runText(query, QStringLiteral("SELECT token FROM leftover.store_token"),
                    "reading the store's token"))
        return false;
    if (query.next()) {
        token = query.value(0).toString();
        return true;
    }
    query.finish();
    token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    query.prepare(QStringLiteral("INSERT INTO leftover.store_token (token) VALUES (:token)"));
    query.bindValue(QStringLiteral(":token"), token);
    return execLogged(query, kOwner, "writing the store's token");
}

bool LeftoverStores::copyRows(qint64 offset, int &actions)
{
    const QSet<QString> tables = tablesOf(m_db, QStringLiteral("leftover"));
    QSqlQuery query(m_db);
    if (tables.contains(QStringLiteral("actions"))) {
        if (!runText(query,
                     QStringLiteral("INSERT INTO main.actions (id, id_start_action, id_timer, type,"
                                    " data) SELECT id + %1, %2, id_timer, type, data"
                                    " FROM leftover.actions ORDER BY id")
                         .arg(offset)
                         .arg(moved(QStringLiteral("id_start_action"), offset)),
                     "taking the actions"))
            return false;
        actions = query.numRowsAffected();
    }
    // The timer that run left running, unless this file has one of its own.
    if (tables.contains(QStringLiteral("running_timer"))
        && !runText(query,
                    QStringLiteral("INSERT INTO main.running_timer (id, id_start_action, id_timer,"
                                   " data, alive) SELECT id, %1, id_timer, data, alive"
                                   " FROM leftover.running_timer WHERE NOT EXISTS"
                                   " (SELECT 1 FROM main.running_timer)")
                        .arg(moved(QStringLiteral("id_start_action"), offset)),
                    "taking the running timer"))
        return false;
    if (tables.contains(QStringLiteral("sent_starts"))
        && !runText(query,
                    QStringLiteral("INSERT OR IGNORE INTO main.sent_starts (id_action)"
                                   " SELECT %1 FROM leftover.sent_starts")
                        .arg(moved(QStringLiteral("id_action"), offset)),
                    "taking the sent starts"))
        return false;
    if (tables.contains(QStringLiteral("refused_actions"))) {
        const QStringList columns = sharedColumns(m_db, QStringLiteral("refused_actions"));
        QStringList values;
        for (const QString &column : columns)
            values << (column.startsWith(QLatin1String("id_action"))
                               || column == QLatin1String("id_start_action")
                           ? moved(column, offset)
                           : column);
        if (!columns.isEmpty()
            && !runText(
                query,
                QStringLiteral("INSERT INTO main.refused_actions (%1) SELECT %2"
                               " FROM leftover.refused_actions ORDER BY id")
                    .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
                "taking the refused actions"))
            return false;
    }
    return true;
}

bool LeftoverStores::remove(const QString &path) const
{
    bool removed = true;
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QString file = path + QLatin1String(suffix);
        if (QFile::exists(file) && !QFile::remove(file)) {
            qWarning().noquote() << "LeftoverStores: cannot remove" << file
                                 << "; its actions are in place and are not taken again";
            removed = false;
        }
    }
    return removed;
}
