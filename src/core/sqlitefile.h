#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;
class QSqlQuery;

// Opens `db`, whose file name is set, on a file private to the user, and
// proves the file readable and writable: its schema and every table are read
// once and its header written. A file that SQLite cannot read (not a
// database, malformed, truncated) or write (a folder in its place, a
// read-only file or folder) is moved aside as
// "<file>.damaged-<yyyyMMdd-HHmmss>" with its write-ahead log, kept for
// recovery, and a fresh file is opened in its place. Where that place cannot
// hold a store either and `elsewhere` is set, the first of
// sqliteFallbackPaths() that can is opened, and db names that file then.
// `owner` names the store in the log lines. False when no file could be
// opened; the caller reports the driver's error. When the file serves in its
// place again while files elsewhere are left from runs that could not use
// it, those go to *leftovers (with `elsewhere`).
//
// A store whose connection runs with "PRAGMA synchronous = OFF" anyway passes
// SqliteProbe::Unsynced: the connection gets that setting before the file is
// proven, so opening it (the proof's write, a new file's first pages) does
// not wait for the disk. A store kept in WAL mode passes SqliteProbe::Wal:
// the file goes into that mode first, then the proof's write and the
// caller's own set-up commit without waiting for the disk; the caller sets
// the level it keeps afterwards. A file with content switches at the
// connection's own sync level and goes on at "PRAGMA synchronous = NORMAL"
// (checkpoints still sync). A new (empty) file runs
// all of it at OFF: nothing of it is synced, so the caller's WalSync
// attaches with FirstSync::FileAndLog.
enum class SqliteProbe { Synced, Unsynced, Wal };
bool openSqliteFile(QSqlDatabase &db, const char *owner, bool elsewhere = false,
                    QStringList *leftovers = nullptr, SqliteProbe probe = SqliteProbe::Synced);

// Where a store whose own place cannot hold it is kept, in this order: a
// file beside it ("<path>.replacement"), then a file of its name in the
// user's cache folder and in the runtime folder.
QStringList sqliteFallbackPaths(const QString &path);

// Before the process's first connection: each connection's page cache
// grows a page at a time as its file needs, instead of starting with a
// block of twenty pages (about 80 kB) whatever the size of the file. False,
// changing nothing, once SQLite has started.
bool growSqlitePageCachesOnDemand();

// Creates the database file for its owner alone, and narrows an existing
// file and its journal files to that (SQLite gives new journal files the
// mode of the database file).
void makePrivateSqliteFile(const QString &path);

// Runs the prepared `query` (or `sql` on it); a failure is logged as
// "<owner>: <what> failed: <driver's error>". True on success.
bool execLogged(QSqlQuery &query, const char *owner, const char *what);
bool execLogged(QSqlQuery &query, const QString &sql, const char *owner, const char *what);
