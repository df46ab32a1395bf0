#include "sqlitefile.h"

#include "core/privatefiles.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

bool isDamage(const QSqlError &error)
{
    bool ok = false;
    // Extended result codes carry the primary code in their low byte.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == kSqliteCorrupt || code == kSqliteNotADatabase);
}

QString quoted(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\""))
        + QLatin1Char('"');
}

// Reads the schema, then counts the rows of every table and of every index,
// which walks the pages of each once (blobs that overflow into pages of
// their own are not read): the first error met, or none.
QSqlError readThrough(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master"
                                   " WHERE type IN ('table', 'index')")))
        return query.lastError();
    QStringList counts;
    while (query.next()) {
        const QString table = quoted(query.value(2).toString());
        counts << (query.value(0).toString() == QLatin1String("table")
                       ? QStringLiteral("SELECT count(*) FROM %1 NOT INDEXED").arg(table)
                       : QStringLiteral("SELECT count(*) FROM %1 INDEXED BY %2")
                             .arg(table, quoted(query.value(1).toString())));
    }
    if (query.lastError().isValid())
        return query.lastError();
    for (const QString &count : qAsConst(counts)) {
        if (!query.exec(count))
            return query.lastError();
    }
    return {};
}

// "<path>.damaged-<time>", unused so far.
QString asidePath(const QString &path)
{
    const QString base = path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = base + QStringLiteral("-%1").arg(n);
    return aside;
}

bool moveAside(const QString &path, const QString &aside)
{
    if (!QFile::rename(path, aside))
        return false;
    const QString wal = path + QStringLiteral("-wal");
    if (QFile::exists(wal))
        QFile::rename(wal, aside + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm")); // rebuilt from the log
    return true;
}

} // namespace

void makePrivateSqliteFile(const QString &path)
{
    makePrivateFile(path);
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString journal = path + QLatin1String(suffix);
        if (QFile::exists(journal))
            QFile::setPermissions(journal, QFile::ReadOwner | QFile::WriteOwner);
    }
}

bool openSqliteFile(QSqlDatabase &db, const char *owner)
{
    const QString path = db.databaseName();
    makePrivateSqliteFile(path);
    if (!db.open())
        return false;
    const QSqlError error = readThrough(db);
    if (!error.isValid() || !isDamage(error))
        return true;

    db.close();
    const QString aside = asidePath(path);
    if (!moveAside(path, aside)) {
        qWarning().noquote() << QLatin1String(owner) + QLatin1Char(':') << path
                             << "cannot be read (" + error.text() + ") and cannot be moved aside";
        return db.open();
    }
    qWarning().noquote() << QLatin1String(owner) + QLatin1Char(':') << path
                         << "cannot be read (" + error.text() + "); kept as" << aside
                         << "and started afresh";
    makePrivateSqliteFile(path);
    return db.open();
}
