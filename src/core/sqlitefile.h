#pragma once

#include <QString>

class QSqlDatabase;

// Opens `db`, whose file name is set, on a file private to the user, and
// proves the file readable: its schema and every table are read once. A file
// that SQLite cannot read (not a database, malformed, truncated) is moved
// aside as "<file>.damaged-<yyyyMMdd-HHmmss>" with its write-ahead log, kept
// for recovery, and a fresh file is opened in its place. `owner` names the
// store in the log lines. False when no file could be opened; the caller
// reports the driver's error.
bool openSqliteFile(QSqlDatabase &db, const char *owner);

// Creates the database file for its owner alone, and narrows an existing
// file and its journal files to that (SQLite gives new journal files the
// mode of the database file).
void makePrivateSqliteFile(const QString &path);
