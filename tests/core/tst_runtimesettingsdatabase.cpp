#include "core/globals.h"
#include "core/scrambler.h"
#include "sqlitedamage.h"
#include "sqlitesynccounter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sqlite3.h>

namespace {

const char *const kChildSwitch = "--restart-child";

void setIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
}

QSqlDatabase connection()
{
    return QSqlDatabase::database(QString::fromLatin1(RuntimeSettingsDatabase::ConnectionName),
                                  false);
}

QVariant scalar(const QString &sql)
{
    QSqlQuery query(connection());
    if (!query.exec(sql) || !query.next())
        return {};
    return query.value(0);
}

void insertRaw(const QString &name, const QVariant &value)
{
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("INSERT INTO settings (name, value) VALUES (:name, :value)"));
    query.bindValue(QStringLiteral(":name"), name);
    query.bindValue(QStringLiteral(":value"), value);
    QVERIFY(query.exec());
}

// What a process started by a restart does at start-up: read the marker and
// clear it, while the process that set it may still have the database open.
// Then the bytes SQLite holds, the runtime database being the first store
// the main process opens.
int runRestartChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setIdentity();
    Globals &globals = Globals::instance();
    if (!globals.initRuntimeDb())
        return 2;
    const bool restart = globals.isRestart();
    globals.setRestart(false);
    std::printf("restart=%d\nused=%lld\n", restart ? 1 : 0,
                static_cast<long long>(sqlite3_memory_used()));
    globals.closeRuntimeDb();
    return 0;
}

} // namespace

class TestRuntimeSettingsDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void restartMarker_data();
    void restartMarker();
    void missingNameIsInvalid();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void valuesAreScrambled();
    void connectionSettings_data();
    void connectionSettings();
    void tableLayout();
    void unreadableValues_data();
    void unreadableValues();
    void createsMissingFolder();
    void damagedFileIsSetAside_data();
    void damagedFileIsSetAside();
    void unopenableFileReadsNothing();
    void closedDatabaseReadsNothing();
    void restartMarkerPassesToNextProcess();
    void smallCacheAtStart();
    void openWaitsForNoSync_data();
    void openWaitsForNoSync();

private:
    Globals &globals = Globals::instance();
};

void TestRuntimeSettingsDatabase::initTestCase()
{
    QVERIFY(installSqliteSyncCounter());
    setIdentity();
    QVERIFY(Globals::runtimeDbPath().endsWith(QLatin1String("/Vantoral/Tavo/runtime.db")));
    QVERIFY(Globals::runtimeDbPath().startsWith(QDir::homePath())
            || Globals::runtimeDbPath().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
}

void TestRuntimeSettingsDatabase::init()
{
    QVERIFY(globals.initRuntimeDb());
}

void TestRuntimeSettingsDatabase::cleanup()
{
    globals.closeRuntimeDb();
    const QString path = Globals::runtimeDbPath();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

void TestRuntimeSettingsDatabase::restartMarker_data()
{
    QTest::addColumn<QList<bool>>("writes");
    QTest::addColumn<bool>("expected");
    QTest::newRow("never written") << QList<bool> {} << false;
    QTest::newRow("set") << QList<bool> {true} << true;
    QTest::newRow("set, cleared") << QList<bool> {true, false} << false;
    QTest::newRow("cleared, set") << QList<bool> {false, true} << true;
    QTest::newRow("set twice") << QList<bool> {true, true} << true;
}

void TestRuntimeSettingsDatabase::restartMarker()
{
    QFETCH(QList<bool>, writes);
    QFETCH(bool, expected);
    for (bool value : writes)
        globals.setRestart(value);
    QCOMPARE(globals.isRestart(), expected);
    const int rows = writes.isEmpty() ? 0 : 1;
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM settings")).toInt(), rows);
    QCOMPARE(
        scalar(QStringLiteral("SELECT COUNT(*) FROM settings WHERE name = 'isRestart'")).toInt(),
        rows);
}

void TestRuntimeSettingsDatabase::missingNameIsInvalid()
{
    globals.setRestart(true);
    QVERIFY(!globals.runtimeValue(QStringLiteral("noSuchName")).isValid());
    QVERIFY(!globals.runtimeValue(QString()).isValid());
}

void TestRuntimeSettingsDatabase::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("int") << "count" << QVariant(42);
    QTest::newRow("text") << "label" << QVariant(QStringLiteral("straße ✓"));
    QTest::newRow("bytes") << "blob" << QVariant(QByteArray("\0\xff\x01", 3));
    QTest::newRow("map") << "map" << QVariant(QVariantMap {{"a", 1}, {"b", "two"}});
    QTest::newRow("quote in name") << "it's; DROP TABLE settings" << QVariant(true);
}

void TestRuntimeSettingsDatabase::valuesRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    globals.setRuntimeValue(name, QStringLiteral("older value"));
    globals.setRuntimeValue(name, value);
    QCOMPARE(globals.runtimeValue(name), value);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM settings")).toInt(), 1);
}

void TestRuntimeSettingsDatabase::valuesAreScrambled()
{
    globals.setRuntimeValue(QStringLiteral("label"), QStringLiteral("plain words"));
    const QByteArray stored = scalar(QStringLiteral("SELECT value FROM settings")).toByteArray();
    QCOMPARE(stored,
             encodeCacheVariant(QStringLiteral("plain words"), StoreSeed::RuntimeDb).toByteArray());
    QVERIFY(!stored.contains(QString("plain").toUtf8()));
    QVERIFY(!stored.contains(QByteArray("p\0l\0a\0i\0n", 9)));
}

void TestRuntimeSettingsDatabase::connectionSettings_data()
{
    QTest::addColumn<QString>("pragma");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("temp_store") << "temp_store" << QVariant(2); // MEMORY
    QTest::newRow("journal_mode") << "journal_mode" << QVariant("wal");
    // Normal locking, so that another process can read the restart marker.
    QTest::newRow("locking_mode") << "locking_mode" << QVariant("normal");
    QTest::newRow("synchronous") << "synchronous" << QVariant(0); // OFF
    QTest::newRow("busy_timeout") << "busy_timeout"
                                  << QVariant(RuntimeSettingsDatabase::BusyTimeoutMs);
}

void TestRuntimeSettingsDatabase::connectionSettings()
{
    QFETCH(QString, pragma);
    QFETCH(QVariant, expected);
    const QVariant actual = scalar(QStringLiteral("PRAGMA ") + pragma);
    QCOMPARE(actual.toString(), expected.toString());
}

void TestRuntimeSettingsDatabase::tableLayout()
{
    QSqlQuery query(connection());
    QVERIFY(query.exec(QStringLiteral("PRAGMA table_info(settings)")));
    QStringList columns;
    while (query.next()) {
        columns << QStringLiteral("%1 %2 notnull=%3 pk=%4")
                       .arg(query.value("name").toString(), query.value("type").toString(),
                            query.value("notnull").toString(), query.value("pk").toString());
    }
    QCOMPARE(columns,
             QStringList({"id INTEGER notnull=0 pk=1", "name VARCHAR notnull=1 pk=0",
                          "value BLOB notnull=0 pk=0"}));
    QCOMPARE(scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'").toInt(), 0);
    QVERIFY(globals.initRuntimeDb()); // opening again keeps the table and its rows
}

void TestRuntimeSettingsDatabase::unreadableValues_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("another seed") << encodeCacheVariant(true, StoreSeed::RuntimeDb ^ 0x1234u);
    QTest::newRow("cache seed") << encodeCacheVariant(true, StoreSeed::CacheDb);
    QTest::newRow("unscrambled") << QVariant(QByteArray("\x00\x00\x00\x01\x00\x01", 6));
    QTest::newRow("truncated") << QVariant(
        encodeCacheVariant(true, StoreSeed::RuntimeDb).toByteArray().left(3));
    QTest::newRow("empty blob") << QVariant(QByteArray(""));
    QTest::newRow("null") << QVariant();
    QTest::newRow("text") << QVariant(QStringLiteral("true"));
}

void TestRuntimeSettingsDatabase::unreadableValues()
{
    QFETCH(QVariant, stored);
    insertRaw(QStringLiteral("isRestart"), stored);
    QVERIFY(!globals.isRestart());
    globals.setRestart(true); // a damaged row is replaced by the next write
    QVERIFY(globals.isRestart());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM settings")).toInt(), 1);
}

void TestRuntimeSettingsDatabase::createsMissingFolder()
{
    globals.closeRuntimeDb();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(!QDir(folder).exists());
    QVERIFY(globals.initRuntimeDb());
    QVERIFY(QFile::exists(Globals::runtimeDbPath()));
    globals.setRestart(true);
    QVERIFY(globals.isRestart());
}

void TestRuntimeSettingsDatabase::damagedFileIsSetAside_data()
{
    addSqliteDamageRows(QStringLiteral("settings"));
}

void TestRuntimeSettingsDatabase::damagedFileIsSetAside()
{
    QFETCH(QString, damage);
    QFETCH(bool, setAside);
    const QFileInfo file(Globals::runtimeDbPath());
    const auto aside = [&] {
        return file.dir().entryList({file.fileName() + ".damaged-*"}, QDir::Files);
    };
    for (const QString &old : aside())
        QVERIFY(file.dir().remove(old));
    globals.setRuntimeValue(QStringLiteral("isMainProcess"), true);
    globals.closeRuntimeDb();
    QVERIFY(damageSqliteFile(file.filePath(), damage, QStringLiteral("settings")));

    if (setAside)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^RuntimeSettingsDatabase: .*runtime"
                                                               "\\.db cannot be read .*kept as")));
    QVERIFY(globals.initRuntimeDb());
    QCOMPARE(aside().size(), setAside ? 1 : 0);
    QVERIFY(!globals.isRestart());
    globals.setRestart(true);
    globals.closeRuntimeDb();
    QVERIFY(globals.initRuntimeDb());
    QVERIFY(globals.isRestart()); // stored in the fresh file
    QCOMPARE(aside().size(), setAside ? 1 : 0);
}

void TestRuntimeSettingsDatabase::unopenableFileReadsNothing()
{
    globals.closeRuntimeDb();
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder of the database is a plain file, so it cannot be created.
    RuntimeSettingsDatabase db;
    const QString path = dir.filePath(QStringLiteral("file/runtime.db"));
    QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("false ") + path));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral(".+")));
    QVERIFY(!db.open(path));
    QVERIFY(!db.isOpen());
    db.setValue(QStringLiteral("isRestart"), true);
    QVERIFY(!db.value(QStringLiteral("isRestart")).isValid());
}

void TestRuntimeSettingsDatabase::closedDatabaseReadsNothing()
{
    globals.setRestart(true);
    globals.closeRuntimeDb();
    QVERIFY(!globals.isRestart());
    globals.setRestart(false); // ignored while closed
    globals.closeRuntimeDb(); // closing twice is harmless
    QVERIFY(globals.initRuntimeDb());
    QVERIFY(globals.isRestart());
}

void TestRuntimeSettingsDatabase::restartMarkerPassesToNextProcess()
{
    // The restarting process sets the marker and keeps its connection open,
    // as it does until its teardown; the new process must see and clear it.
    globals.setRestart(true);
    QVERIFY(globals.isRestart());

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildSwitch)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAllStandardOutput().split('\n').value(0), QByteArray("restart=1"));

    QVERIFY(!globals.isRestart());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM settings")).toInt(), 1);
}

// The runtime database is a few pages: a process that has opened and used
// only it holds less than the twenty-page block SQLite would otherwise give
// each connection's cache at its first read.
void TestRuntimeSettingsDatabase::smallCacheAtStart()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildSwitch)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QByteArray out = child.readAllStandardOutput().split('\n').value(1);
    QVERIFY2(out.startsWith("used="), out.constData());
    const qint64 used = out.mid(5).toLongLong();
    QVERIFY2(used > 0 && used < 20 * 4096, out.constData());
}

void TestRuntimeSettingsDatabase::openWaitsForNoSync_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << false;
    QTest::newRow("file of an earlier run") << true;
}

// The store is opened before the first window shows. Its connection runs
// unsynced, and so does everything its open writes (the proof that the file
// is writable, a new file's switch to the write-ahead log): no sync to wait
// for. The store works as before.
void TestRuntimeSettingsDatabase::openWaitsForNoSync()
{
    QFETCH(bool, existing);
    globals.closeRuntimeDb();
    const QString path = Globals::runtimeDbPath();
    if (!existing) {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    }
    QCOMPARE(QFile::exists(path), existing);
    resetSqliteSyncs();
    QVERIFY(globals.initRuntimeDb());
    QCOMPARE(sqliteSyncs(), 0);
    QCOMPARE(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    globals.setRuntimeValue(QStringLiteral("probe"), 7);
    QCOMPARE(globals.runtimeValue(QStringLiteral("probe")).toInt(), 7);
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], kChildSwitch) == 0)
        return runRestartChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestRuntimeSettingsDatabase test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runtimesettingsdatabase.moc"
