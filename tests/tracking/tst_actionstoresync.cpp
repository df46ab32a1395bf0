// How often the action table's file goes to the disk. Every stored action
// is synced at once; a backlog that drains is synced once at its end, not
// once per delivered row. A file layer under SQLite counts the syncs.
#include "core/globals.h"
#include "core/options.h"
#include "entities/cachestorage.h"
#include "tracking/actionstore.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

#include <atomic>

namespace {

// A default file layer that wraps the real one. Each file it opens is the
// real file with a copy of its method table in which xSync also counts;
// the original table sits behind the real file's bytes.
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

bool installCountingLayer()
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

int syncLevel()
{
    QSqlQuery query(CacheStorage::instance().database());
    return query.exec(QStringLiteral("PRAGMA synchronous")) && query.next() ? query.value(0).toInt()
                                                                            : -1;
}

constexpr int kStart = 1;
constexpr int kStop = 2;
constexpr int kActivity = 4;

} // namespace

class TestActionStoreSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drainSyncsOnce_data();
    void drainSyncsOnce();
};

void TestActionStoreSync::initTestCase()
{
    QVERIFY(installCountingLayer());
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
    CacheStorage::instance().initDb(QStringLiteral("ada@example.test"));
    QVERIFY(CacheStorage::instance().database().isOpen());
    QCOMPARE(syncLevel(), 2);
}

void TestActionStoreSync::drainSyncsOnce_data()
{
    QTest::addColumn<int>("activities");
    QTest::newRow("a start alone") << 0;
    QTest::newRow("a start, a minute and a stop") << 1;
    QTest::newRow("a day offline") << 60;
}

// Each insert reaches the disk before it returns. While rows wait behind
// the head, its delete is not synced on its own; the delete that empties
// the table is, and takes the earlier ones with it. The connection keeps
// its full sync level for everything else.
void TestActionStoreSync::drainSyncsOnce()
{
    QFETCH(int, activities);
    ActionStore store(CacheStorage::instance().database());
    QVERIFY(store.open());
    int rows = 0;
    g_syncs = 0;
    const qint64 start = store.insert(-1, -1, kStart, QStringLiteral("start"));
    ++rows;
    QVERIFY(start > 0);
    for (int i = 0; i < activities; ++i, ++rows)
        store.insert(-1, start, kActivity, i);
    if (activities > 0) {
        store.insert(-1, start, kStop, QStringLiteral("stop"));
        ++rows;
    }
    QVERIFY2(g_syncs >= rows, qPrintable(QString::number(g_syncs)));

    int delivered = 0;
    int syncedBeforeLast = 0;
    ActionStore::Row head;
    while (store.readHead(head) == ActionStore::Head::Found) {
        const bool last = ++delivered == rows;
        g_syncs = 0;
        QVERIFY(head.type == kStart ? store.removeStart(head.id, 812) : store.remove(head.id));
        if (last)
            QVERIFY(g_syncs > 0);
        else
            syncedBeforeLast += g_syncs;
        QCOMPARE(syncLevel(), 2);
    }
    QCOMPARE(delivered, rows);
    QCOMPARE(syncedBeforeLast, 0);
}

QTEST_GUILESS_MAIN(TestActionStoreSync)
#include "tst_actionstoresync.moc"
