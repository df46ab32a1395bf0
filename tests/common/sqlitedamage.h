#pragma once

#include <QString>

// Damages an SQLite file (closed, with no write-ahead log left) as a crash,
// a full disk or another program might: "random" (every byte), "truncated"
// (the file cut after its first page), "zero bytes" (an empty file), "table
// root" (the root page of `table` overwritten). False when the file could
// not be damaged that way.
bool damageSqliteFile(const QString &path, const QString &kind, const QString &table);

// The rows of a test of each kind of damage: the columns "damage" (a kind
// above) and "setAside" (whether the file must be moved aside; an empty
// file is a new database to SQLite). `table` names the damaged root's table.
void addSqliteDamageRows(const QString &table);
