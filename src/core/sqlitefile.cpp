#include "sqlitefile.h"

#include "core/privatefiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>

#include <sqlite3.h>

namespace {

constexpr int kSqlitePerm = 3;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteIoError = 10;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADatabase = 26;

// The primary result code of an error; -1 when it has none.
int primaryCode(const QSqlError &error)
{
    bool ok = false;
    // Extended result codes carry the primary code in their low byte.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok ? code : -1;
}

// A file that cannot serve as the store where it is: damaged, or one that
// cannot be opened or written (a folder in its place, a read-only file or
// folder). A busy or locked file, a full disk or a lack of memory pass and
// leave the file as it is.
bool needsReplacing(const QSqlError &error)
{
    switch (primaryCode(error)) {
    case kSqlitePerm:
    case kSqliteReadOnly:
    case kSqliteIoError:
    case kSqliteCorrupt:
    case kSqliteCantOpen:
    case kSqliteNotADatabase:
        return true;
    default:
        return false;
    }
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

// Writes the schema cookie it has: a write transaction that needs the file
// and its folder writable (the journal is created beside the file).
QSqlError writeThrough(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return query.lastError();
    const int version = query.value(0).toInt();
    query.finish();
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)))
        return query.lastError();
    return {};
}

// Puts db into WAL mode for the proof and the caller's set-up. A file with
// content switches at the connection's own level, and the proof runs at
// NORMAL: lower, the switch would risk the file's rows at a power loss, and
// a checkpoint of an earlier run's log could reach the file unsynced. An
// empty file has neither: all of it runs at OFF, and the caller's WalSync
// (FirstSync::FileAndLog) takes the file to the disk before its first
// commit counts as there.
QSqlError enterWal(QSqlDatabase &db, bool empty)
{
    QSqlQuery query(db);
    if (empty && !query.exec(QStringLiteral("PRAGMA synchronous = OFF")))
        return query.lastError();
    if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
        return query.lastError();
    const bool wal = query.next()
        && query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    query.finish();
    // Without the log, every commit syncs again as by default.
    QString level;
    if (wal && !empty)
        level = QStringLiteral("NORMAL");
    else if (!wal && empty)
        level = QStringLiteral("FULL");
    if (!level.isEmpty() && !query.exec(QStringLiteral("PRAGMA synchronous = ") + level))
        return query.lastError();
    return {};
}

// Opens the file at path on db and reads and writes it once: no error when
// it serves as the store.
QSqlError openAt(QSqlDatabase &db, const QString &path, SqliteProbe probe)
{
    db.close();
    db.setDatabaseName(path);
    const QFileInfo before(path);
    const bool empty = !before.exists() || (before.isFile() && before.size() == 0);
    if (!before.isDir())
        makePrivateSqliteFile(path);
    if (!db.open())
        return db.lastError();
    if (probe == SqliteProbe::Unsynced) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA synchronous = OFF")))
            return query.lastError();
    } else if (probe == SqliteProbe::Wal) {
        QSqlError error = enterWal(db, empty);
        if (error.isValid())
            return error;
    }
    QSqlError error = readThrough(db);
    if (!error.isValid())
        error = writeThrough(db);
    return error;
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

bool growSqlitePageCachesOnDemand()
{
    // No memory of its own and no initial block: pages come from the heap
    // one by one.
    return sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
}

void makePrivateSqliteFile(const QString &path)
{
    makePrivateFile(path);
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString journal = path + QLatin1String(suffix);
        if (QFile::exists(journal))
            QFile::setPermissions(journal, QFile::ReadOwner | QFile::WriteOwner);
    }
}

QStringList sqliteFallbackPaths(const QString &path)
{
    const QFileInfo file(path);
    QStringList paths {path + QStringLiteral(".replacement")};
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    for (const QString &folder :
         {QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
          runtime.isEmpty() ? runtime
                            : runtime + QLatin1Char('/') + QCoreApplication::applicationName()}) {
        if (!folder.isEmpty() && QDir(folder) != file.absoluteDir())
            paths << QDir(folder).filePath(file.fileName());
    }
    return paths;
}

bool openSqliteFile(QSqlDatabase &db, const char *owner, bool elsewhere, QStringList *leftovers,
                    SqliteProbe probe)
{
    const QString path = db.databaseName();
    const QString name = QLatin1String(owner) + QLatin1Char(':');
    // Files elsewhere left from runs that could not use the file in its place.
    const auto findLeftovers = [&] {
        for (const QString &other : elsewhere ? sqliteFallbackPaths(path) : QStringList()) {
            if (!QFile::exists(other))
                continue;
            qWarning().noquote() << name << other << "is left from a run that could not use"
                                 << path;
            if (leftovers)
                *leftovers << other;
        }
        return true;
    };
    QSqlError error = openAt(db, path, probe);
    if (!error.isValid())
        return findLeftovers();
    if (!needsReplacing(error))
        return db.isOpen();
    db.close();

    const QString aside = asidePath(path);
    if (moveAside(path, aside)) {
        qWarning().noquote() << name << path
                             << "cannot be read or written (" + error.text() + "); kept as" << aside
                             << "and started afresh";
        error = openAt(db, path, probe);
        if (!error.isValid())
            return findLeftovers();
        if (!needsReplacing(error))
            return db.isOpen();
        db.close();
    } else {
        qWarning().noquote() << name << path
                             << "cannot be read or written (" + error.text()
                + ") and cannot be moved aside";
    }
    // Where the place of the file cannot hold a store: a file of the same
    // name elsewhere, the same one at every start while the place stays so.
    for (const QString &other : elsewhere ? sqliteFallbackPaths(path) : QStringList()) {
        makePrivateFolder(QFileInfo(other).absolutePath());
        error = openAt(db, other, probe);
        if (!error.isValid()) {
            qWarning().noquote() << name << "kept in" << other << "instead of" << path;
            return true;
        }
        db.close();
        qWarning().noquote() << name << other << "cannot be used either:" << error.text();
    }
    db.setDatabaseName(path);
    qWarning().noquote() << name << "no file can hold the store";
    return false;
}

namespace {

bool reportFailure(const QSqlQuery &query, const char *owner, const char *what)
{
    qWarning().noquote() << QLatin1String(owner) + QLatin1Char(':') << what
                         << "failed:" << query.lastError().text();
    return false;
}

} // namespace

bool execLogged(QSqlQuery &query, const char *owner, const char *what)
{
    return query.exec() || reportFailure(query, owner, what);
}

bool execLogged(QSqlQuery &query, const QString &sql, const char *owner, const char *what)
{
    return query.exec(sql) || reportFailure(query, owner, what);
}
