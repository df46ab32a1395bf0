// What opening the signed-in user's cache file costs the thread that signs
// in: CacheStorage::initDb on a new file (a first sign-in) and on the file of
// an earlier one, side by side with the same schema set up on a connection
// of its own in the same folder with every statement at "synchronous =
// FULL", SQLite's level when a connection opens (the set-up syncs each
// statement).
//
//   bench_cachesetup [rounds]   (default 7 paired rounds; the order of the
//                                two sides alternates)
//
// Printed: min / median / max in milliseconds of the caller's time per case.

#include "benchspread.h"
#include "entities/cachestorage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

const char *const kPeerConnection = "bench_peer";

// The set-up statement by statement, each committed and synced on its own.
void peerSetUp(const QString &path)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QString::fromLatin1(kPeerConnection));
        db.setDatabaseName(path);
        if (!db.open())
            std::abort();
        QSqlQuery query(db);
        query.exec(QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master"));
        query.exec(QStringLiteral("PRAGMA user_version"));
        const int version = query.next() ? query.value(0).toInt() : 0;
        query.finish();
        query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cache (id INTEGER PRIMARY KEY,"
                                  " type INTEGER NOT NULL, data BLOB,"
                                  " mykey TEXT NOT NULL DEFAULT '')"));
        for (const char *pragma : {"PRAGMA temp_store = MEMORY", "PRAGMA journal_mode = WAL",
                                   "PRAGMA locking_mode = EXCLUSIVE", "PRAGMA synchronous = FULL"})
            query.exec(QString::fromLatin1(pragma));
        query.exec(QStringLiteral("PRAGMA user_version"));
        if (!query.next() || query.value(0).toInt() == 0) {
            query.finish();
            query.exec(QStringLiteral("ALTER TABLE cache ADD COLUMN mykey TEXT NOT NULL"
                                      " DEFAULT ''"));
            query.exec(QStringLiteral("PRAGMA user_version = 1"));
        }
        query.finish();
        query.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(kPeerConnection));
}

double millisecondsOf(const std::function<void()> &run)
{
    QElapsedTimer clock;
    clock.start();
    run();
    return clock.nsecsElapsed() / 1e6;
}

void print(const char *name, const std::vector<double> &values)
{
    const Spread spread = spreadOf(values);
    std::printf("%-34s %8.2f %8.2f %8.2f\n", name, spread.min, spread.median, spread.max);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::currentPath() + QStringLiteral("/bench_cachesetup-XXXXXX"));
    if (!home.isValid())
        return 1;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("BenchOrg"));
    QCoreApplication::setApplicationName(QStringLiteral("BenchCache"));
    const int rounds = argc > 1 ? qMax(5, std::atoi(argv[1])) : 7;

    CacheStorage &cache = CacheStorage::instance();
    std::vector<double> cacheNew, cacheAgain, peerNew, peerAgain;
    for (int round = 0; round < rounds; ++round) {
        const QString email = QStringLiteral("round%1@bench.test").arg(round);
        const QString peerPath = home.filePath(QStringLiteral("peer%1.db").arg(round));
        const auto ours = [&] {
            cacheNew.push_back(millisecondsOf([&] { cache.initDb(email); }));
            cache.close();
            cacheAgain.push_back(millisecondsOf([&] { cache.initDb(email); }));
            cache.close();
        };
        const auto peer = [&] {
            peerNew.push_back(millisecondsOf([&] { peerSetUp(peerPath); }));
            peerAgain.push_back(millisecondsOf([&] { peerSetUp(peerPath); }));
        };
        if (round % 2) {
            peer();
            ours();
        } else {
            ours();
            peer();
        }
    }
    std::printf("folder %s, %d rounds; ms             min   median      max\n",
                qPrintable(home.path()), rounds);
    print("initDb, new file", cacheNew);
    print("every statement synced, new file", peerNew);
    print("initDb, earlier file", cacheAgain);
    print("every statement synced, earlier", peerAgain);
    return 0;
}
