// How often the action table's file goes to the disk. Every stored action
// is synced, off the GUI thread while the cache file's log sync runs, else
// before its insert returns; a backlog that drains is synced once at its
// end, not once per delivered row. A file layer under SQLite counts the
// syncs that SQLite makes, and a trace of the connection the statements
// about its sync level.
#include "core/globals.h"
#include "core/options.h"
#include "core/walsync.h"
#include "entities/cachestorage.h"
#include "sqlitesynccounter.h"
#include "tracking/actionstore.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

namespace {

int syncLevel()
{
    QSqlQuery query(CacheStorage::instance().database());
    return query.exec(QStringLiteral("PRAGMA synchronous")) && query.next() ? query.value(0).toInt()
                                                                            : -1;
}

// Counts the statements of a connection that ask for or set its sync level.
class SyncLevelStatements
{
public:
    explicit SyncLevelStatements(const QSqlDatabase &db)
    {
        const QVariant handle = db.driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_handle = *static_cast<sqlite3 *const *>(handle.constData());
        if (m_handle)
            sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &SyncLevelStatements::traced, this);
    }
    ~SyncLevelStatements()
    {
        if (m_handle)
            sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
    }
    SyncLevelStatements(const SyncLevelStatements &) = delete;
    SyncLevelStatements &operator=(const SyncLevelStatements &) = delete;

    bool isTracing() const { return m_handle != nullptr; }
    int count() const { return m_count; }
    void reset() { m_count = 0; }

private:
    static int traced(unsigned, void *self, void *, void *sql)
    {
        if (QByteArray(static_cast<const char *>(sql)).toLower().contains("pragma synchronous"))
            ++static_cast<SyncLevelStatements *>(self)->m_count;
        return 0;
    }

    sqlite3 *m_handle = nullptr;
    int m_count = 0;
};

constexpr int kStart = 1;
constexpr int kStop = 2;
constexpr int kActivity = 4;

} // namespace

class TestActionStoreSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void drainSyncsOnce_data();
    void drainSyncsOnce();
};

void TestActionStoreSync::initTestCase()
{
    QVERIFY(installSqliteSyncCounter());
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
    CacheStorage::instance().initDb(QStringLiteral("ada@example.test"));
    QVERIFY(CacheStorage::instance().database().isOpen());
    QVERIFY(CacheStorage::instance().walSync()->isAttached());
    QCOMPARE(syncLevel(), 1);
}

void TestActionStoreSync::cleanup()
{
    WalSync *sync = CacheStorage::instance().walSync();
    if (!sync->isAttached())
        QVERIFY(sync->attach(CacheStorage::instance().database()));
}

void TestActionStoreSync::drainSyncsOnce_data()
{
    QTest::addColumn<bool>("offThread");
    QTest::addColumn<int>("activities");
    for (const bool offThread : {true, false}) {
        const char *how = offThread ? "log sync" : "every commit synced";
        QTest::addRow("%s: a start alone", how) << offThread << 0;
        QTest::addRow("%s: a start, a minute and a stop", how) << offThread << 1;
        QTest::addRow("%s: a day offline", how) << offThread << 60;
    }
}

// Each insert asks for the disk: off the thread, without a sync of SQLite's
// there; else before it returns. While rows wait behind the head, its
// delete is not synced on its own; the delete that empties the table is,
// and takes the earlier ones with it. The connection keeps its sync level
// for everything else; where the log sync runs, it is not even asked.
void TestActionStoreSync::drainSyncsOnce()
{
    QFETCH(bool, offThread);
    QFETCH(int, activities);
    WalSync *sync = CacheStorage::instance().walSync();
    if (!offThread)
        sync->detach();
    const int level = offThread ? 1 : 2;
    QCOMPARE(syncLevel(), level);
    ActionStore store(CacheStorage::instance().database(), offThread ? sync : nullptr);
    QVERIFY(store.open());
    int rows = 0;
    resetSqliteSyncs();
    const qint64 start = store.insert(-1, -1, kStart, QStringLiteral("start"));
    ++rows;
    QVERIFY(start > 0);
    for (int i = 0; i < activities; ++i, ++rows)
        store.insert(-1, start, kActivity, i);
    if (activities > 0) {
        store.insert(-1, start, kStop, QStringLiteral("stop"));
        ++rows;
    }
    if (offThread) {
        QCOMPARE(sqliteSyncs(), 0);
        QVERIFY(!sync->isSynced());
        QTRY_VERIFY(sync->isSynced());
    } else {
        QVERIFY2(sqliteSyncs() >= rows, qPrintable(QString::number(sqliteSyncs())));
    }

    int delivered = 0;
    int syncedBeforeLast = 0;
    SyncLevelStatements levelStatements(CacheStorage::instance().database());
    QVERIFY(levelStatements.isTracing());
    ActionStore::Row head;
    while (store.readHead(head) == ActionStore::Head::Found) {
        const bool last = ++delivered == rows;
        resetSqliteSyncs();
        levelStatements.reset();
        QVERIFY(head.type == kStart ? store.removeStart(head.id, 812) : store.remove(head.id));
        if (offThread) {
            QCOMPARE(levelStatements.count(), 0);
            QCOMPARE(sqliteSyncs(), 0);
            QCOMPARE(sync->isSynced(), !last);
            QTRY_VERIFY(sync->isSynced());
        } else if (last) {
            QVERIFY(sqliteSyncs() > 0);
        } else {
            syncedBeforeLast += sqliteSyncs();
        }
        QCOMPARE(syncLevel(), level);
    }
    QCOMPARE(delivered, rows);
    QCOMPARE(syncedBeforeLast, 0);
}

QTEST_GUILESS_MAIN(TestActionStoreSync)
#include "tst_actionstoresync.moc"
