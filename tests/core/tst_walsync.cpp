// The log syncs of a SQLite connection taken off the committing thread: the
// sync level it sets, when it syncs and who waits for it, and the
// checkpoints that still keep the log short. A file layer under SQLite
// counts the syncs that SQLite itself makes.
#include "core/walsync.h"
#include "sqlitesynccounter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

namespace {

int syncLevel(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("PRAGMA synchronous")) && query.next() ? query.value(0).toInt()
                                                                            : -1;
}

bool insertRow(const QSqlDatabase &db, int bytes = 16)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO rows (data) VALUES (:data)"));
    query.bindValue(QStringLiteral(":data"), QByteArray(bytes, 'x'));
    return query.exec();
}

// A sync call that the test lets through one at a time.
struct HeldSync
{
    QSemaphore entered;
    QSemaphore release;
    WalSync::SyncCall call()
    {
        return [this](int) {
            entered.release();
            release.acquire();
            return true;
        };
    }
};

} // namespace

class TestWalSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void levels_data();
    void levels();
    void commitsOfATurnShareASync();
    void whenSyncedWaitsForTheDisk();
    void lazyCommitsAskForNone();
    void checkpointsKeepTheLogShort();
    void firstSyncTakesTheFileAlong_data();
    void firstSyncTakesTheFileAlong();

private:
    void open(const QString &journal = QStringLiteral("WAL"));

    QTemporaryDir m_dir;
    QSqlDatabase m_db;
    int m_serial = 0;
};

void TestWalSync::initTestCase()
{
    QVERIFY(installSqliteSyncCounter());
    QVERIFY(m_dir.isValid());
}

// A file as the cache storage opens its own: WAL, exclusive, full syncs.
void TestWalSync::open(const QString &journal)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("walsync"));
    m_db.setDatabaseName(m_dir.filePath(QStringLiteral("%1.db").arg(++m_serial)));
    QVERIFY(m_db.open());
    QSqlQuery query(m_db);
    for (const QString &sql :
         {QStringLiteral("PRAGMA journal_mode = %1").arg(journal),
          QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"),
          QStringLiteral("PRAGMA synchronous = FULL"),
          QStringLiteral("CREATE TABLE rows (id INTEGER PRIMARY KEY, data BLOB)")})
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
    QCOMPARE(syncLevel(m_db), 2);
}

void TestWalSync::init()
{
    open();
}

void TestWalSync::cleanup()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("walsync"));
}

void TestWalSync::levels_data()
{
    QTest::addColumn<QString>("journal");
    QTest::addColumn<bool>("attached");
    QTest::newRow("write-ahead log") << "WAL" << true;
    QTest::newRow("rollback journal") << "DELETE" << false;
}

// Attached, commits no longer wait for the disk; detached (or never
// attached, without a log), every commit syncs as before.
void TestWalSync::levels()
{
    QFETCH(QString, journal);
    QFETCH(bool, attached);
    cleanup();
    open(journal);
    WalSync sync;
    QCOMPARE(sync.attach(m_db), attached);
    QCOMPARE(syncLevel(m_db), attached ? 1 : 2);
    resetSqliteSyncs();
    QVERIFY(insertRow(m_db));
    QCOMPARE(sqliteSyncs() > 0, !attached);
    sync.detach();
    QCOMPARE(syncLevel(m_db), 2);
    resetSqliteSyncs();
    QVERIFY(insertRow(m_db));
    QVERIFY(sqliteSyncs() > 0);
}

// Three commits in one turn of the event loop: none waits for the disk, and
// one sync takes all three there once the turn is over.
void TestWalSync::commitsOfATurnShareASync()
{
    WalSync sync;
    QVERIFY(sync.attach(m_db));
    QVERIFY(sync.isSynced());
    resetSqliteSyncs();
    for (int i = 0; i < 3; ++i)
        QVERIFY(insertRow(m_db));
    QCOMPARE(sqliteSyncs(), 0);
    QVERIFY(!sync.isSynced());
    QCOMPARE(sync.syncCount(), quint64(0));
    QTRY_VERIFY(sync.isSynced());
    QCOMPARE(sync.syncCount(), quint64(1));
    QCOMPARE(sqliteSyncs(), 0);
}

// A caller that acts on its commits elsewhere runs once they are on the
// disk, not before; at once when they are; never when its context is gone.
void TestWalSync::whenSyncedWaitsForTheDisk()
{
    HeldSync held;
    WalSync sync;
    // A failed step must not leave the sync thread held.
    const auto unhold = qScopeGuard([&] { held.release.release(1000); });
    sync.setSyncCall(held.call());
    QVERIFY(sync.attach(m_db));

    bool ranAtOnce = false;
    sync.whenSynced(this, [&] { ranAtOnce = true; });
    QVERIFY(ranAtOnce);

    QVERIFY(insertRow(m_db));
    int ran = 0;
    sync.whenSynced(this, [&] { ++ran; });
    auto gone = std::make_unique<QObject>();
    bool goneRan = false;
    sync.whenSynced(gone.get(), [&] { goneRan = true; });
    QCOMPARE(sync.waiterCount(), 2);
    // The sync is under way (asked for without waiting for the turn's end)
    // and held: nobody may run yet.
    QVERIFY(held.entered.tryAcquire(1, 10000));
    QCoreApplication::processEvents();
    QCOMPARE(ran, 0);
    gone.reset();
    held.release.release();
    QTRY_COMPARE(ran, 1);
    QVERIFY(!goneRan);
    QCOMPARE(sync.waiterCount(), 0);
    QVERIFY(sync.isSynced());

    // A waiter of a commit made during a sync waits for the next one.
    QVERIFY(insertRow(m_db));
    sync.whenSynced(this, [&] { ++ran; });
    QVERIFY(held.entered.tryAcquire(1, 10000));
    QVERIFY(insertRow(m_db));
    sync.whenSynced(this, [&] { ran += 10; });
    held.release.release();
    QTRY_COMPARE(ran, 2);
    QVERIFY(held.entered.tryAcquire(1, 10000));
    QCOMPARE(ran, 2);
    held.release.release();
    QTRY_COMPARE(ran, 12);
    sync.detach();
}

// Commits in a Lazy scope leave the connection synced as far as anybody
// waits; the next commit's sync takes them along.
void TestWalSync::lazyCommitsAskForNone()
{
    WalSync sync;
    QVERIFY(sync.attach(m_db));
    {
        const WalSync::Lazy lazy(&sync);
        QVERIFY(insertRow(m_db));
        QVERIFY(insertRow(m_db));
    }
    QVERIFY(sync.isSynced());
    bool ran = false;
    sync.whenSynced(this, [&] { ran = true; });
    QVERIFY(ran);
    QVERIFY(insertRow(m_db));
    QVERIFY(!sync.isSynced());
    QTRY_VERIFY(sync.isSynced());
    QCOMPARE(sync.syncCount(), quint64(1));
}

// SQLite's own checkpoint hook gives way to the sync's: the log is still
// checkpointed, so it does not grow with every page written.
void TestWalSync::checkpointsKeepTheLogShort()
{
    WalSync sync;
    QVERIFY(sync.attach(m_db));
    QSqlQuery query(m_db);
    QVERIFY(query.exec(QStringLiteral("PRAGMA page_size")) && query.next());
    const qint64 page = query.value(0).toLongLong();
    const int rows = 3000;
    for (int i = 0; i < rows; ++i)
        QVERIFY(insertRow(m_db, int(page)));
    const qint64 log = QFileInfo(m_db.databaseName() + QStringLiteral("-wal")).size();
    QVERIFY2(log > 0 && log < 1500 * page, qPrintable(QString::number(log / page)));
}

void TestWalSync::firstSyncTakesTheFileAlong_data()
{
    QTest::addColumn<bool>("fileToo");
    QTest::newRow("log only") << false;
    QTest::newRow("file and log") << true;
}

// A file whose set-up was written unsynced goes to the disk with the first
// sync, before the log and before anybody hears that a commit is there;
// later syncs take the log alone.
void TestWalSync::firstSyncTakesTheFileAlong()
{
    QFETCH(bool, fileToo);
    QStringList synced;
    WalSync sync;
    sync.setSyncCall([&synced](int fd) {
        synced << QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
        return ::fdatasync(fd) == 0;
    });
    QVERIFY(
        sync.attach(m_db, fileToo ? WalSync::FirstSync::FileAndLog : WalSync::FirstSync::LogOnly));
    const QString file = QFileInfo(m_db.databaseName()).canonicalFilePath();
    const QString log = file + QStringLiteral("-wal");
    QVERIFY(insertRow(m_db));
    QStringList seenBySyncedCaller;
    sync.whenSynced(this, [&] { seenBySyncedCaller = synced; });
    QTRY_VERIFY(sync.isSynced());
    QTRY_VERIFY(!seenBySyncedCaller.isEmpty());
    const QStringList first = fileToo ? QStringList {file, log} : QStringList {log};
    QCOMPARE(seenBySyncedCaller, first);
    QVERIFY(insertRow(m_db));
    QTRY_VERIFY(sync.isSynced());
    QCOMPARE(synced, first + QStringList {log});
}

QTEST_GUILESS_MAIN(TestWalSync)
#include "tst_walsync.moc"
