// The action table's statements are kept prepared on the connection from
// one action to the next. What that must not change: a head read leaves
// nothing reading behind it (the log can still be checkpointed and
// emptied), and a connection closed and opened again is served at once.
#include "tracking/actionstore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kStart = 1;
constexpr int kActivity = 4;
const QString kConnection = QStringLiteral("actionstorestatements");

} // namespace

class TestActionStoreStatements : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void headReadLeavesLogFree_data();
    void headReadLeavesLogFree();
    void servesConnectionOpenedAgain();

private:
    QSqlDatabase db() const { return QSqlDatabase::database(kConnection, false); }
    QTemporaryDir m_dir;
};

void TestActionStoreStatements::init()
{
    QVERIFY(m_dir.isValid());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(m_dir.filePath(QStringLiteral("cache-%1.db").arg(QTest::currentDataTag())));
    QVERIFY(db.open());
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
}

void TestActionStoreStatements::cleanup()
{
    db().close();
    QSqlDatabase::removeDatabase(kConnection);
}

void TestActionStoreStatements::headReadLeavesLogFree_data()
{
    QTest::addColumn<int>("rows");
    QTest::addRow("the head alone") << 1;
    QTest::addRow("rows behind the head") << 3;
}

// A statement still reading would hold the log's snapshot: the checkpoint
// could neither take every frame nor empty the log.
void TestActionStoreStatements::headReadLeavesLogFree()
{
    QFETCH(int, rows);
    ActionStore store(db(), nullptr);
    QVERIFY(store.open());
    const qint64 start = store.insert(-1, -1, kStart, QStringLiteral("start"));
    QVERIFY(start > 0);
    for (int i = 1; i < rows; ++i)
        store.insert(-1, start, kActivity, i);
    QVERIFY(
        store.saveRunning({start, -1, QStringLiteral("timer"), QDateTime::currentDateTimeUtc()}));

    ActionStore::Row head;
    QCOMPARE(store.readHead(head), ActionStore::Head::Found);
    QCOMPARE(head.id, start);
    {
        QSqlQuery query(db());
        QVERIFY2(query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && query.next(),
                 qPrintable(query.lastError().text()));
        QCOMPARE(query.value(0).toInt(), 0); // not blocked
        QCOMPARE(query.value(1).toInt(), 0); // the log emptied
    }
    // The store goes on as before: every row comes out once, in order.
    int delivered = 0;
    while (store.readHead(head) == ActionStore::Head::Found) {
        QVERIFY(head.type == kStart ? store.removeStart(head.id, 812) : store.remove(head.id));
        if (head.type == kActivity)
            QCOMPARE(head.data.toInt(), delivered);
        ++delivered;
    }
    QCOMPARE(delivered, rows);
}

// Closing a connection ends its prepared statements: after it is opened
// again, the first action of each kind is stored, read and removed.
void TestActionStoreStatements::servesConnectionOpenedAgain()
{
    QSqlDatabase connection = db();
    ActionStore store(connection, nullptr);
    QVERIFY(store.open());
    const qint64 start = store.insert(-1, -1, kStart, QStringLiteral("start"));
    QVERIFY(start > 0);
    const QDateTime alive = QDateTime::currentDateTimeUtc();
    QVERIFY(store.saveRunning({start, 812, QStringLiteral("timer"), alive}));
    ActionStore::Row head;
    QCOMPARE(store.readHead(head), ActionStore::Head::Found);
    QVERIFY(store.removeStart(head.id, 812));

    connection.close();
    QVERIFY(connection.open());
    QCOMPARE(store.insert(812, start, kActivity, 7), start);
    QVERIFY(store.saveRunning({start, 812, QStringLiteral("timer"), alive.addSecs(60)}));
    QCOMPARE(store.readHead(head), ActionStore::Head::Found);
    QCOMPARE(head.type, kActivity);
    QCOMPARE(head.data.toInt(), 7);
    QVERIFY(store.remove(head.id));
    QCOMPARE(store.readHead(head), ActionStore::Head::Empty);
    ActionStore::Running running;
    QVERIFY(store.readRunning(running));
    QCOMPARE(running.alive, alive.addSecs(60));
}

QTEST_GUILESS_MAIN(TestActionStoreStatements)
#include "tst_actionstorestatements.moc"
