#include "core/globals.h"
#include "core/options.h"
#include "core/scrambler.h"
#include "entities/cachestorage.h"
#include "entities/user.h"
#include "logcapture.h"
#include "sqlitesynccounter.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <cstdio>

#include <sys/stat.h>

namespace {

const char *const kWriterSwitch = "--writer";
const QString kUser = QStringLiteral("ada@example.test");

void setIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
}

CacheStorage &storage()
{
    return CacheStorage::instance();
}

QVariant scalar(const QString &sql)
{
    QSqlQuery query(storage().database());
    if (!query.exec(sql) || !query.next())
        return {};
    return query.value(0);
}

int rowCount(int type)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM cache WHERE type = %1").arg(type)).toInt();
}

QPixmap filled(const QColor &color)
{
    QPixmap pixmap(64, 40);
    pixmap.fill(color);
    return pixmap;
}

QColor colorOf(const QVariant &value)
{
    return value.value<QPixmap>().toImage().pixelColor(10, 10);
}

// What the main program's sign-in leaves behind: a process that writes its
// cache and the timer action queue's rows until it is killed. Prints the
// number of every write once it is committed.
int runWriter(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    setIdentity();
    const QStringList args = app.arguments();
    const int first = args.value(3).toInt();
    CacheStorage &cache = CacheStorage::instance();
    cache.initDb(args.value(2));
    if (!cache.isOpen())
        return 2;
    QSqlQuery actions(cache.database());
    actions.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS actions (id INTEGER PRIMARY KEY,"
                                " id_start_action INTEGER NOT NULL, id_timer INTEGER NOT NULL,"
                                " type INTEGER NOT NULL, data BLOB)"));
    const QByteArray filler(2048, 'x');
    for (int i = first;; ++i) {
        cache.saveDataAsync(CacheStorage::Tasks, QVariantMap {{"i", i}, {"filler", filler}},
                            QString::number(i));
        cache.saveDataAsync(CacheStorage::SignedInUser, QVariantMap {{"i", i}},
                            QStringLiteral("acme-uid"));
        actions.prepare(QStringLiteral("INSERT INTO actions (id_start_action, id_timer, type, data)"
                                       " VALUES (:i, 1, 2, :data)"));
        actions.bindValue(QStringLiteral(":i"), i);
        actions.bindValue(QStringLiteral(":data"), filler);
        if (!actions.exec())
            return 3;
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}

} // namespace

class TestCacheStorage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void freshFile();
    void setUpWaitsForNoDisk_data();
    void setUpWaitsForNoDisk();
    void oldFileGetsKeyColumn();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void oneRowPerTypeAndKey();
    void missingRow();
    void removeData();
    void closedDatabase();
    void pictureTypesInBackground_data();
    void pictureTypesInBackground();
    void synchronousFlag();
    void closeWritesPendingSaves();
    void laterSavesWin();
    void unknownUser();
    void rememberedUser();
    void signedInUser();
    void fileNames_data();
    void fileNames();
    void usersHaveFilesOfTheirOwn();
    void rowsSurviveKill();
    void fileIsPrivate();

private:
    QString dataFolder() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
};

void TestCacheStorage::initTestCase()
{
    QVERIFY(installSqliteSyncCounter());
    setIdentity();
    QVERIFY(QDir(dataFolder()).removeRecursively());
}

void TestCacheStorage::cleanup()
{
    storage().close();
    storage().setSynchronousWrite(false);
    QSettings().clear();
    QDir(dataFolder()).removeRecursively();
}

void TestCacheStorage::freshFile()
{
    LogCapture log;
    storage().initDb(kUser);
    QVERIFY(storage().isOpen());
    QCOMPARE(storage().filePath(), dataFolder() + QStringLiteral("/ada@example.test.db"));
    QVERIFY(QFileInfo::exists(storage().filePath()));

    QSqlQuery columns(storage().database());
    QVERIFY(columns.exec(QStringLiteral("PRAGMA table_info(cache)")));
    QStringList names;
    while (columns.next())
        names << columns.value(1).toString() + QLatin1Char(' ') + columns.value(2).toString();
    QCOMPARE(names, QStringList({"id INTEGER", "type INTEGER", "data BLOB", "mykey TEXT"}));
    QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // NORMAL: the log is synced off the GUI thread after the commits.
    QVERIFY(storage().walSync()->isAttached());
    QCOMPARE(scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 1);
    QCOMPARE(log.count(QStringLiteral("CacheStorage: cache table altered to version 1")), 1);

    storage().close();
    QVERIFY(!storage().isOpen());
    QVERIFY(!storage().walSync()->isAttached());
    log.clear();
    storage().initDb(kUser);
    QVERIFY(storage().isOpen());
    QVERIFY(storage().walSync()->isAttached());
    QCOMPARE(log.count(QStringLiteral("altered to version")), 0);
}

void TestCacheStorage::setUpWaitsForNoDisk_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("maxSyncs");
    // Not each statement of the set-up. A new file holds no row to risk:
    // nothing of its set-up waits for the disk (the sync thread takes the
    // file there with its first sync). A file of an earlier sign-in syncs
    // the log's header as the log is made again.
    QTest::newRow("new file") << false << 0;
    QTest::newRow("file of an earlier sign-in") << true << 1;
}

// Signing in opens the file on the GUI thread: the set-up does not wait for
// the disk per statement, the rows written after it are still synced, and
// closing still checkpoints the log to the disk.
void TestCacheStorage::setUpWaitsForNoDisk()
{
    QFETCH(bool, existing);
    QFETCH(int, maxSyncs);
    if (existing) {
        storage().initDb(kUser);
        storage().saveDataAsync(CacheStorage::Companies, QStringLiteral("kept"));
        storage().close();
    }
    resetSqliteSyncs();
    storage().initDb(kUser);
    QVERIFY(storage().isOpen());
    QVERIFY2(sqliteSyncs() <= maxSyncs, qPrintable(QString::number(sqliteSyncs())));
    QCOMPARE(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    QVERIFY(storage().walSync()->isAttached());
    QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    if (existing)
        QCOMPARE(storage().getData(CacheStorage::Companies).toString(), QStringLiteral("kept"));

    storage().saveDataAsync(CacheStorage::Projects, QStringLiteral("after"));
    QTRY_VERIFY(storage().walSync()->isSynced());
    resetSqliteSyncs();
    storage().close();
    // FULL again for the checkpoint: the log and the file are synced.
    QVERIFY2(sqliteSyncs() >= 2, qPrintable(QString::number(sqliteSyncs())));
}

void TestCacheStorage::oldFileGetsKeyColumn()
{
    QDir().mkpath(dataFolder());
    {
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "old");
        old.setDatabaseName(CacheStorage::filePathFor(kUser));
        QVERIFY(old.open());
        QSqlQuery query(old);
        QVERIFY(query.exec(QStringLiteral(
            "CREATE TABLE cache (id INTEGER PRIMARY KEY, type INTEGER NOT NULL, data BLOB)")));
        query.prepare(QStringLiteral("INSERT INTO cache (type, data) VALUES (:type, :data)"));
        for (int type : {CacheStorage::Companies, CacheStorage::SpentTimers}) {
            query.bindValue(QStringLiteral(":type"), type);
            query.bindValue(
                QStringLiteral(":data"),
                encodeCacheVariant(QStringLiteral("old %1").arg(type), StoreSeed::CacheDb));
            QVERIFY(query.exec());
        }
        old.close();
    }
    QSqlDatabase::removeDatabase("old");

    storage().initDb(kUser);
    QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM cache WHERE mykey = ''")).toInt(), 2);
    QCOMPARE(storage().getData(CacheStorage::Companies).toString(), QStringLiteral("old 4"));
    QCOMPARE(storage().getData(CacheStorage::SpentTimers).toString(), QStringLiteral("old 7"));
}

void TestCacheStorage::valuesRoundTrip_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    const QVariantMap user {{"id", 101}, {"email", "ada@example.test"}, {"avatarPixamp", ""}};
    const QVariantList intervals {
        QVariantMap {{"start", QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC)},
                     {"end", QDateTime(QDate(2024, 3, 5), QTime(9, 45), Qt::UTC)}}};
    QTest::newRow("user") << int(CacheStorage::SignedInUser) << "acme-uid" << QVariant(user);
    QTest::newRow("intervals") << int(CacheStorage::SpentIntervals) << "" << QVariant(intervals);
    QTest::newRow("uid") << int(CacheStorage::CompanyUid) << "" << QVariant("acme-uid");
    QTest::newRow("offset") << int(CacheStorage::TimezoneOffset) << "" << QVariant(-180);
    QTest::newRow("filter") << int(CacheStorage::TaskStateFilter) << "11" << QVariant(2);
    QTest::newRow("task key") << int(CacheStorage::Tasks) << "11|201|1|0"
                              << QVariant(QVariantMap {{"items", QVariantList {1, 2}}});
    QTest::newRow("quote in key") << int(CacheStorage::HelpComments) << "a'b\"; DROP TABLE cache"
                                  << QVariant(QStringLiteral("kept"));
}

void TestCacheStorage::valuesRoundTrip()
{
    QFETCH(int, type);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    storage().initDb(kUser);
    storage().saveDataAsync(type, value, key);
    QCOMPARE(storage().getData(type, key), value);

    // Stored scrambled with the cache's own seed.
    QSqlQuery query(storage().database());
    query.prepare(QStringLiteral("SELECT data FROM cache WHERE type = :type AND mykey = :key"));
    query.bindValue(QStringLiteral(":type"), type);
    query.bindValue(QStringLiteral(":key"), key);
    QVERIFY(query.exec() && query.next());
    const QByteArray stored = query.value(0).toByteArray();
    QByteArray plain;
    {
        QDataStream stream(&plain, QIODevice::WriteOnly);
        stream << value;
    }
    QCOMPARE(stored.size(), plain.size());
    QVERIFY(stored != plain);
    QCOMPARE(scrambleBytes(stored, StoreSeed::CacheDb), plain);
}

void TestCacheStorage::oneRowPerTypeAndKey()
{
    storage().initDb(kUser);
    storage().saveDataAsync(CacheStorage::Companies, QStringLiteral("first"));
    storage().saveDataAsync(CacheStorage::Companies, QStringLiteral("second"));
    QCOMPARE(rowCount(CacheStorage::Companies), 1);
    QCOMPARE(storage().getData(CacheStorage::Companies).toString(), QStringLiteral("second"));

    storage().saveDataAsync(CacheStorage::Projects, 12, QStringLiteral("12"));
    storage().saveDataAsync(CacheStorage::Projects, 13, QStringLiteral("13"));
    QCOMPARE(rowCount(CacheStorage::Projects), 2);
    QCOMPARE(storage().getData(CacheStorage::Projects, QStringLiteral("12")).toInt(), 12);
    QCOMPARE(storage().getData(CacheStorage::Projects, QStringLiteral("13")).toInt(), 13);
    QVERIFY(!storage().getData(CacheStorage::Projects).isValid());
}

void TestCacheStorage::missingRow()
{
    storage().initDb(kUser);
    LogCapture log;
    QVERIFY(!storage().getData(CacheStorage::AssigneeFilter, QStringLiteral("11")).isValid());
    QVERIFY(log.contains(QStringLiteral("CacheStorage::getData type 15 failed")));

    // A damaged row reads as nothing cached.
    QSqlQuery query(storage().database());
    QVERIFY(query.exec(
        QStringLiteral("INSERT INTO cache (type, data, mykey) VALUES (14, x'00ff12', '11')")));
    QVERIFY(!storage().getData(CacheStorage::TaskStateFilter, QStringLiteral("11")).isValid());
}

void TestCacheStorage::removeData()
{
    storage().initDb(kUser);
    storage().saveDataAsync(CacheStorage::Projects, 1, QStringLiteral("11"));
    storage().saveDataAsync(CacheStorage::Projects, 2, QStringLiteral("12"));
    LogCapture log;
    storage().removeData(CacheStorage::Projects, QStringLiteral("11"));
    QVERIFY(log.contains(QStringLiteral("CacheStorage::removeData type 5 key 11 finished")));
    QVERIFY(!storage().getData(CacheStorage::Projects, QStringLiteral("11")).isValid());
    QCOMPARE(storage().getData(CacheStorage::Projects, QStringLiteral("12")).toInt(), 2);
}

void TestCacheStorage::closedDatabase()
{
    LogCapture log;
    storage().saveDataAsync(CacheStorage::Companies, 1);
    storage().removeData(CacheStorage::Companies);
    QVERIFY(!storage().getData(CacheStorage::Companies).isValid());
    QVERIFY(log.contains(QStringLiteral("CacheStorage::saveData database not open")));
    QVERIFY(log.contains(QStringLiteral("CacheStorage::removeData database not open")));
    QVERIFY(log.contains(QStringLiteral("CacheStorage::getData database not open")));
    QVERIFY(storage().database().isValid());
    QCOMPARE(storage().database().connectionName(), QStringLiteral("dbUserConnection"));
}

void TestCacheStorage::pictureTypesInBackground_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("key");
    QTest::newRow("company logo") << int(CacheStorage::CompanyLogo) << "11";
    QTest::newRow("recent screenshots") << int(CacheStorage::RecentScreenshots) << "101";
}

void TestCacheStorage::pictureTypesInBackground()
{
    QFETCH(int, type);
    QFETCH(QString, key);
    const auto value = [type](const QColor &color) {
        if (type == CacheStorage::CompanyLogo)
            return QVariant(filled(color));
        return QVariant(QVariantList {QVariantMap {{"id", 1}}, filled(color)});
    };
    const auto colorIn = [type](const QVariant &stored) {
        return colorOf(type == CacheStorage::CompanyLogo ? stored : stored.toList().value(1));
    };
    storage().initDb(kUser);
    storage().saveDataAsync(type, value(Qt::red), key);
    QTRY_COMPARE(colorIn(storage().getData(type, key)), QColor(Qt::red));

    storage().saveDataAsync(type, value(Qt::blue), key);
    QCOMPARE(colorIn(storage().getData(type, key)), QColor(Qt::red));
    QTRY_COMPARE(colorIn(storage().getData(type, key)), QColor(Qt::blue));
    QCOMPARE(rowCount(type), 1);
}

void TestCacheStorage::synchronousFlag()
{
    storage().initDb(kUser);
    storage().setSynchronousWrite(true);
    storage().saveDataAsync(CacheStorage::RecentScreenshots, QVariantList {filled(Qt::green)},
                            QStringLiteral("101"));
    QCOMPARE(colorOf(storage()
                         .getData(CacheStorage::RecentScreenshots, QStringLiteral("101"))
                         .toList()
                         .value(0)),
             QColor(Qt::green));

    // The next sign-in writes in the background again.
    storage().close();
    storage().initDb(kUser);
    QVERIFY(!storage().isSynchronousWrite());
}

void TestCacheStorage::closeWritesPendingSaves()
{
    // Sign-out: the recent screenshots go the background way just before
    // the database closes; they must still reach the file.
    storage().initDb(kUser);
    QVariantList screenshots;
    for (int i = 0; i < 20; ++i)
        screenshots << QVariantMap {{"id", i}}
                    << QPixmap::fromImage(QImage(800, 600, QImage::Format_RGB32));
    storage().saveDataAsync(CacheStorage::RecentScreenshots, screenshots, QStringLiteral("101"));
    storage().saveDataAsync(CacheStorage::CompanyLogo, filled(Qt::yellow), QStringLiteral("11"));
    storage().setSynchronousWrite(true);
    storage().close();

    storage().initDb(kUser);
    QCOMPARE(
        storage().getData(CacheStorage::RecentScreenshots, QStringLiteral("101")).toList().size(),
        40);
    QCOMPARE(colorOf(storage().getData(CacheStorage::CompanyLogo, QStringLiteral("11"))),
             QColor(Qt::yellow));
}

void TestCacheStorage::laterSavesWin()
{
    storage().initDb(kUser);
    const QString key = QStringLiteral("11");
    // A background save still on its way is older than a synchronous one
    // of the same row ...
    storage().saveDataAsync(CacheStorage::CompanyLogo, filled(Qt::red), key);
    storage().setSynchronousWrite(true);
    storage().saveDataAsync(CacheStorage::CompanyLogo, filled(Qt::blue), key);
    storage().flushPendingWrites();
    QCOMPARE(colorOf(storage().getData(CacheStorage::CompanyLogo, key)), QColor(Qt::blue));
    // ... and than a removal.
    storage().setSynchronousWrite(false);
    storage().saveDataAsync(CacheStorage::CompanyLogo, filled(Qt::red), key);
    storage().removeData(CacheStorage::CompanyLogo, key);
    storage().flushPendingWrites();
    QVERIFY(!storage().getData(CacheStorage::CompanyLogo, key).isValid());
    // Other rows are not held back.
    storage().saveDataAsync(CacheStorage::CompanyLogo, filled(Qt::red), QStringLiteral("12"));
    storage().saveDataAsync(CacheStorage::CompanyLogo, filled(Qt::green), QStringLiteral("12"));
    storage().flushPendingWrites();
    QCOMPARE(colorOf(storage().getData(CacheStorage::CompanyLogo, QStringLiteral("12"))),
             QColor(Qt::green));
}

void TestCacheStorage::unknownUser()
{
    LogCapture log;
    storage().initDb(QString());
    QVERIFY(!storage().isOpen());
    QVERIFY(log.contains(QStringLiteral("CacheStorage: no known user email, can't init db")));
}

void TestCacheStorage::rememberedUser()
{
    QSettings().setValue(QStringLiteral("Authentication/last_email"),
                         QStringLiteral("bob@example.test"));
    storage().initDb(QString());
    QVERIFY(storage().isOpen());
    QCOMPARE(QFileInfo(storage().filePath()).fileName(), QStringLiteral("bob@example.test.db"));
}

void TestCacheStorage::signedInUser()
{
    QSettings().setValue(QStringLiteral("Authentication/last_email"),
                         QStringLiteral("bob@example.test"));
    User &user = Globals::instance().options()->currentUser();
    user.fromJson({{"id", 101}, {"email", "ada@example.test"}});
    storage().initDb();
    QCOMPARE(QFileInfo(storage().filePath()).fileName(), QStringLiteral("ada@example.test.db"));

    // Nobody signed in: the address of the last sign-in.
    storage().close();
    user.clear();
    storage().initDb();
    QCOMPARE(QFileInfo(storage().filePath()).fileName(), QStringLiteral("bob@example.test.db"));
}

void TestCacheStorage::fileNames_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << "ada@example.test"
                           << "ada@example.test.db";
    QTest::newRow("plus and dots") << "first.last+tag@ex-ample.test"
                                   << "first.last+tag@ex-ample.test.db";
    QTest::newRow("parent folder") << "../../evil"
                                   << "%2E%2E%2F.%2E%2Fevil.db";
    QTest::newRow("leading dot") << ".hidden@example.test"
                                 << "%2Ehidden@example.test.db";
    QTest::newRow("slash") << "a/b@example.test"
                           << "a%2Fb@example.test.db";
    QTest::newRow("two dots") << "a..b@example.test"
                              << "a.%2Eb@example.test.db";
    QTest::newRow("percent") << "a%2Fb@example.test"
                             << "a%252fb@example.test.db";
    // One name for one user, however the address was written.
    QTest::newRow("capitals and blanks") << " Ada@Example.TEST "
                                         << "ada@example.test.db";
    QTest::newRow("backslash") << "a\\b"
                               << "a%5Cb.db";
    QTest::newRow("line break") << "a\nb"
                                << "a%0Ab.db";
    QTest::newRow("unicode") << QString::fromUtf8("jürgen@example.test")
                             << QString::fromUtf8("jürgen@example.test.db");
}

void TestCacheStorage::fileNames()
{
    QFETCH(QString, email);
    QFETCH(QString, fileName);
    storage().initDb(email);
    QVERIFY(storage().isOpen());
    const QFileInfo file(storage().filePath());
    QCOMPARE(file.fileName(), fileName);
    QVERIFY(file.exists());
    QCOMPARE(file.absolutePath(), QFileInfo(dataFolder()).absoluteFilePath());
}

void TestCacheStorage::usersHaveFilesOfTheirOwn()
{
    storage().initDb(kUser);
    storage().saveDataAsync(CacheStorage::CompanyUid, QStringLiteral("acme-uid"));
    storage().close();
    storage().initDb(QStringLiteral("bob@example.test"));
    QVERIFY(!storage().getData(CacheStorage::CompanyUid).isValid());
    storage().saveDataAsync(CacheStorage::CompanyUid, QStringLiteral("orbit-uid"));
    storage().initDb(kUser);
    QCOMPARE(storage().getData(CacheStorage::CompanyUid).toString(), QStringLiteral("acme-uid"));
}

void TestCacheStorage::rowsSurviveKill()
{
    int next = 0;
    for (int round = 0; round < 6; ++round) {
        QProcess writer;
        writer.setStandardErrorFile(QProcess::nullDevice());
        writer.start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(kWriterSwitch), kUser, QString::number(next)});
        QVERIFY(writer.waitForStarted());
        // Kill it at a different point of its loop in each round.
        const int wanted = 10 + 3 * round;
        QByteArray out;
        while (out.count('\n') < wanted && writer.waitForReadyRead(20000))
            out += writer.readAllStandardOutput();
        QVERIFY2(out.count('\n') >= wanted, out.constData());
        QThread::usleep(1500 * round);
        writer.kill(); // SIGKILL
        QVERIFY(writer.waitForFinished());
        out += writer.readAllStandardOutput();
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        const QList<QByteArray> lines = out.trimmed().split('\n');
        const int last = lines.last().toInt();

        storage().initDb(kUser);
        QVERIFY(storage().isOpen());
        for (int i = 0; i <= last; ++i) {
            const QVariantMap row
                = storage().getData(CacheStorage::Tasks, QString::number(i)).toMap();
            QCOMPARE(row.value("i").toInt(), i);
        }
        QCOMPARE(rowCount(CacheStorage::SignedInUser), 1);
        QVERIFY(storage()
                    .getData(CacheStorage::SignedInUser, QStringLiteral("acme-uid"))
                    .toMap()
                    .value("i")
                    .toInt()
                >= last);
        QVERIFY(scalar(QStringLiteral("SELECT COUNT(*) FROM actions")).toInt() >= last + 1);
        QCOMPARE(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        storage().close();
        next = last + 1;
    }
}

void TestCacheStorage::fileIsPrivate()
{
    const mode_t previous = ::umask(022);
    const auto modeOf = [](const QString &path) {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777)
                                                                       : -1;
    };
    storage().initDb(kUser);
    storage().saveDataAsync(CacheStorage::CompanyUid, QStringLiteral("acme-uid"));
    const QString path = storage().filePath();
    QCOMPARE(modeOf(path), 0600);
    QCOMPARE(modeOf(path + "-wal"), 0600);
    storage().close();

    // A file of an earlier version is narrowed.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    storage().initDb(kUser);
    QCOMPARE(modeOf(path), 0600);
    QCOMPARE(storage().getData(CacheStorage::CompanyUid).toString(), QStringLiteral("acme-uid"));
    ::umask(previous);
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], kWriterSwitch) == 0)
        return runWriter(argc, argv);
    QGuiApplication app(argc, argv);
    TestCacheStorage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cachestorage.moc"
