#pragma once

// A default SQLite file layer over the real one that counts how often any
// file of this process is synced to the disk (xSync). Install it before the
// first connection opens; it stays for the rest of the process.
bool installSqliteSyncCounter();

// The syncs counted since the layer was installed or last reset.
int sqliteSyncs();
void resetSqliteSyncs();
