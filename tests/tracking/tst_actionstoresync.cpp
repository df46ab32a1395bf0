// How often the action table's file goes to the disk. Every stored action
// is synced at once; a backlog that drains is synced once at its end, not
// once per delivered row. A file layer under SQLite counts the syncs.
#include "core/globals.h"
#include "core/options.h"
#include "entities/cachestorage.h"
#include "sqlitesynccounter.h"
#include "tracking/actionstore.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTest>

namespace {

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
    QVERIFY(installSqliteSyncCounter());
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
    QVERIFY2(sqliteSyncs() >= rows, qPrintable(QString::number(sqliteSyncs())));

    int delivered = 0;
    int syncedBeforeLast = 0;
    ActionStore::Row head;
    while (store.readHead(head) == ActionStore::Head::Found) {
        const bool last = ++delivered == rows;
        resetSqliteSyncs();
        QVERIFY(head.type == kStart ? store.removeStart(head.id, 812) : store.remove(head.id));
        if (last)
            QVERIFY(sqliteSyncs() > 0);
        else
            syncedBeforeLast += sqliteSyncs();
        QCOMPARE(syncLevel(), 2);
    }
    QCOMPARE(delivered, rows);
    QCOMPARE(syncedBeforeLast, 0);
}

QTEST_GUILESS_MAIN(TestActionStoreSync)
#include "tst_actionstoresync.moc"
