#include "sqlitesynccounter.h"

#include <sqlite3.h>

#include <atomic>

namespace {

// Each file the layer opens is the real file with a copy of its method table
// in which xSync also counts; the original table sits behind the real file's
// bytes.
std::atomic<int> g_syncs {0};
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_counting;

struct MethodCopy
{
    const sqlite3_io_methods *original = nullptr;
    sqlite3_io_methods copy {};
};
MethodCopy g_copies[8];

const sqlite3_io_methods *&originalOf(sqlite3_file *file)
{
    return *reinterpret_cast<const sqlite3_io_methods **>(reinterpret_cast<char *>(file)
                                                          + g_real->szOsFile);
}

int countingSync(sqlite3_file *file, int flags)
{
    ++g_syncs;
    return originalOf(file)->xSync(file, flags);
}

const sqlite3_io_methods *countingMethods(const sqlite3_io_methods *original)
{
    for (MethodCopy &entry : g_copies) {
        if (entry.original == original)
            return &entry.copy;
        if (!entry.original) {
            entry.original = original;
            entry.copy = *original;
            entry.copy.xSync = countingSync;
            return &entry.copy;
        }
    }
    return nullptr;
}

int countingOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    const int rc = g_real->xOpen(g_real, name, file, flags, outFlags);
    if (rc == SQLITE_OK && file->pMethods) {
        originalOf(file) = file->pMethods;
        if (const sqlite3_io_methods *methods = countingMethods(file->pMethods))
            file->pMethods = methods;
    }
    return rc;
}

} // namespace

bool installSqliteSyncCounter()
{
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real)
        return false;
    g_counting = *g_real;
    g_counting.zName = "counting";
    g_counting.szOsFile = g_real->szOsFile + int(sizeof(void *));
    g_counting.xOpen = countingOpen;
    return sqlite3_vfs_register(&g_counting, 1) == SQLITE_OK;
}

int sqliteSyncs()
{
    return g_syncs;
}

void resetSqliteSyncs()
{
    g_syncs = 0;
}
