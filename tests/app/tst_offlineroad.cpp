// The built tavo on a bad network and after a bad end, against the fake
// service: a slow start, then the program killed (SIGKILL) while its timer
// runs and started again in the same profile. What it tracked reaches the service once, and
// the timer it left running is stopped at the last moment it was known to
// run; also when the run that was killed could not write its data file and
// kept its actions in another, and when the service is down at the next start.
// Ended by a signal instead (a logout's SIGTERM), it stops the timer at that
// moment, as its own quit does.
#include "entities/cachestorage.h"
#include "fakeservice.h"
#include "mainroad.h"
#include "tavoprocess.h"
#include "testneeds.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>

#include <unistd.h>

namespace {

const QString kTest = QStringLiteral("tst_offlineroad");
const QString kEmail = QStringLiteral("ada@example.test"); // the seeded user
constexpr int kActivity = 4; // the type of a tracked minute's row

// chattr on a file: +i keeps everyone, root too, from writing, renaming or
// removing it.
bool setImmutable(const QString &file, bool on)
{
    return QProcess::execute(QStringLiteral("/usr/bin/chattr"),
                             {on ? QStringLiteral("+i") : QStringLiteral("-i"), file})
        == 0;
}

// The number of rows of each type in the table "actions" of a store. The
// program holds its store exclusively: a copy of the file and its log is
// read (a frame written meanwhile fails its checksum and is left out).
QHash<int, int> actionTypes(const QString &file)
{
    QHash<int, int> types;
    QTemporaryDir copy;
    const QString copied = copy.filePath("store.db");
    if (!QFile::copy(file, copied)
        || (QFile::exists(file + "-wal") && !QFile::copy(file + "-wal", copied + "-wal")))
        return types;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), copied);
        db.setDatabaseName(copied);
        QSqlQuery query(db);
        if (db.open() && query.exec("SELECT type, count(*) FROM actions GROUP BY type"))
            while (query.next())
                types.insert(query.value(0).toInt(), query.value(1).toInt());
    }
    QSqlDatabase::removeDatabase(copied);
    return types;
}

// A time in the service's form ("yyyy-MM-dd HH:mm:ss", local time).
QDateTime serviceTime(const QJsonValue &text)
{
    return QDateTime::fromString(text.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Signed in through the sign-in page, then the list's first task opened;
// the pictures are prefix + "1-main-form.png" and prefix + "2-task-picked.png".
bool openFirstTask(RoadWindow &road, TavoProcess &tavo, const QString &prefix)
{
    QVector<QRect> cards;
    return road.signIn(tavo, kTest) && road.waitForCards(3, prefix + "1-main-form.png", &cards)
        && road.pickTask(cards.first(), prefix + "2-task-picked.png");
}

// The "filters[id_user]" of each request for the per-day totals, in order.
QStringList totalsUsers(const QJsonArray &requests)
{
    QStringList users;
    for (const QJsonValue &value : requests) {
        const QJsonObject request = value.toObject();
        if (request.value("path").toString() != QLatin1String("/timers/aggregate"))
            continue;
        const QString query = QUrl::fromPercentEncoding(request.value("query").toString().toUtf8());
        const QRegularExpression user(QStringLiteral("(?:^|&)filters\\[id_user\\]=([^&]*)"));
        users << user.match(query).captured(1);
    }
    return users;
}

} // namespace

class TestOfflineRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void killedWhileTracking();
    void killedWithUnwritableStore();
    void killedThenStartedOffline();
    void endedBySignal_data();
    void endedBySignal();

private:
    FakeService m_service;
    TavoProcess m_tavo;
};

void TestOfflineRoad::initTestCase()
{
    TAVO_NEED(!qEnvironmentVariableIsEmpty("DISPLAY") && QFile::exists("/usr/bin/xdotool"),
              "a display and xdotool");
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    // No screenshot within the test's few minutes.
    QVERIFY(MainRoad::seed(m_service, 3600));
}

void TestOfflineRoad::cleanup()
{
    m_tavo.keepLog(kTest);
    m_tavo.stop();
}

void TestOfflineRoad::killedWhileTracking()
{
    QVERIFY2(m_tavo.start(QStringLiteral(TAVO_PROGRAM), m_service.baseUrl(), m_service.socketUrl(),
                          m_service.caFile()),
             qPrintable(m_tavo.errorString()));
    RoadWindow road;
    QVERIFY2(openFirstTask(road, m_tavo, QString()), qPrintable(road.errorString()));
    // A slow service: the start is answered only after longer than a request
    // usually may go without progress, yet the service takes it once.
    QVERIFY(m_service.script(
        QJsonObject {{"method", "POST"}, {"path", "/timers"}, {"pass", true}, {"delayMs", 12000}}));
    QVERIFY2(road.startWithConsent("3-consent.png", "4-running.png"),
             qPrintable(road.errorString()));

    const QJsonArray starts = MainRoad::waitForTimerLog(m_service, "start", 1, 30000);
    QCOMPARE(starts.size(), 1);
    const int timerId = starts.first().toObject().value("id_timer").toInt();
    const QJsonArray minutes = MainRoad::waitForTimerLog(m_service, "activity", 1, 90000);
    QCOMPARE(minutes.size(), 1);
    const QString lastMinute
        = minutes.first().toObject().value("body").toObject().value("dta").toString();

    // A bad end: no stop, nothing saved on the way out.
    const qint64 main = m_tavo.mainPid();
    QVERIFY(main > 0);
    QCOMPARE(::kill(pid_t(main), SIGKILL), 0);
    m_tavo.stop(); // waits for the launcher, which ends with its main process
    QVERIFY(m_service.settleClients(10000));
    QVERIFY(MainRoad::timerLog(m_service, "stop").isEmpty());

    // Started again, it signs in by itself and stops the timer it left
    // running at its last minute; nothing is sent twice.
    QVERIFY2(m_tavo.restart(), qPrintable(m_tavo.errorString()));
    const QJsonArray stops = MainRoad::waitForTimerLog(m_service, "stop", 1, 60000);
    QCOMPARE(stops.size(), 1);
    const QJsonObject stop = stops.first().toObject();
    QCOMPARE(stop.value("id_timer").toInt(), timerId);
    QCOMPARE(stop.value("body").toObject().value("dta_end").toString(), lastMinute);
    QVERIFY2(m_tavo.waitForLog("its stop is stored for"), "see artefacts/tst_offlineroad/logs.txt");
    QCOMPARE(MainRoad::timerLog(m_service, "start").size(), 1);
    QCOMPARE(MainRoad::timerLog(m_service, "activity").size(), 1);

    // The bar is idle: no timer runs after the restart.
    RoadWindow again;
    QVERIFY2(again.find(m_tavo, kTest), qPrintable(again.errorString()));
    QVERIFY(again.lookUntil("5-after-restart.png", [](const QImage &picture) {
        return (picture.pixel(picture.width() / 2, 1) & RGB_MASK)
            != (RoadWindow::RunningBar & RGB_MASK);
    }));
}

// The user's data file cannot be written (immutable: not even root can), so
// the run keeps its timer actions in a file beside it; the service is down
// meanwhile. Killed, the file made writable again and started again, the
// program sends what that run tracked: the start, its minutes and the stop
// of the timer it left running, each once.
void TestOfflineRoad::killedWithUnwritableStore()
{
    TAVO_NEED(QFile::exists("/usr/bin/chattr"), "chattr");
    // A session of its own: nothing tracked before is in its log.
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    QVERIFY(MainRoad::seed(m_service, 3600));
    // Minutes tracked six times as fast (a tick then stays well below what
    // counts as a suspend), from an hour ago, so that the last of them is not
    // ahead of the clock of the next run.
    const qint64 hourAgo = QDateTime::currentMSecsSinceEpoch() - 3600 * 1000;
    m_tavo.setEnvironment("TAVO_TEST_ENGINE_CLOCK", QStringLiteral("6,%1").arg(hourAgo));
    QVERIFY(m_service.script(
        QJsonObject {{"method", "POST"}, {"path", "/timers"}, {"status", 503}, {"times", 0}}));
    QVERIFY2(m_tavo.start(QStringLiteral(TAVO_PROGRAM), m_service.baseUrl(), m_service.socketUrl(),
                          m_service.caFile()),
             qPrintable(m_tavo.errorString()));
    // The signed-in user's data file, there before the sign-in opens it.
    const QString store = QDir(m_tavo.dataFolder())
                              .filePath(QFileInfo(CacheStorage::filePathFor(kEmail)).fileName());
    const QString kept = store + ".replacement";
    QFile empty(store);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(setImmutable(store, true));
    struct Writable
    {
        QString file;
        ~Writable() { setImmutable(file, false); }
    } writable {store};

    RoadWindow unwritable;
    QVERIFY2(openFirstTask(unwritable, m_tavo, "u"), qPrintable(unwritable.errorString()));
    QVERIFY2(unwritable.startWithConsent("u3-consent.png", "u4-running.png"),
             qPrintable(unwritable.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(actionTypes(kept).value(kActivity) >= 2, 90000);

    const qint64 main = m_tavo.mainPid();
    QVERIFY(main > 0);
    QCOMPARE(::kill(pid_t(main), SIGKILL), 0);
    m_tavo.stop();
    QVERIFY(m_service.settleClients(10000));
    QVERIFY(MainRoad::timerLog(m_service, "start").isEmpty());
    const QHash<int, int> stored = actionTypes(kept);
    QCOMPARE(stored.value(1), 1);
    QCOMPARE(actionTypes(store), (QHash<int, int>()));

    QVERIFY(setImmutable(store, false));
    QVERIFY(m_service.clearScripts());
    m_tavo.setEnvironment("TAVO_TEST_ENGINE_CLOCK", QString());
    QVERIFY2(m_tavo.restart(), qPrintable(m_tavo.errorString()));
    const QJsonArray stops = MainRoad::waitForTimerLog(m_service, "stop", 1, 90000);
    QCOMPARE(stops.size(), 1);
    QVERIFY(m_service.settleClients(10000));
    const QJsonArray starts = MainRoad::timerLog(m_service, "start");
    QCOMPARE(starts.size(), 1);
    const QJsonArray minutes = MainRoad::timerLog(m_service, "activity");
    QCOMPARE(minutes.size(), stored.value(kActivity));
    const int timerId = starts.first().toObject().value("id_timer").toInt();
    QCOMPARE(stops.first().toObject().value("id_timer").toInt(), timerId);
    for (const QJsonValue &minute : minutes)
        QCOMPARE(minute.toObject().value("id_timer").toInt(), timerId);
    QVERIFY2(m_tavo.waitForLog("are back in their place"),
             "see artefacts/tst_offlineroad/logs.txt");
    QVERIFY(!QFile::exists(kept));
    qInfo("after the kill with an unwritable store: %d start, %d minutes, %d stop",
          int(starts.size()), int(minutes.size()), int(stops.size()));
}

// Killed after an online start (nothing saved on the way out) and started
// again while the service is down: the program goes on from its cache as
// the user it was, so the totals it asks for are that user's.
void TestOfflineRoad::killedThenStartedOffline()
{
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    QVERIFY(MainRoad::seed(m_service, 3600));
    QVERIFY2(m_tavo.start(QStringLiteral(TAVO_PROGRAM), m_service.baseUrl(), m_service.socketUrl(),
                          m_service.caFile()),
             qPrintable(m_tavo.errorString()));
    RoadWindow online;
    QVERIFY2(online.signIn(m_tavo, kTest), qPrintable(online.errorString()));
    QVector<QRect> cards;
    QVERIFY2(online.waitForCards(3, "o1-main-form.png", &cards), qPrintable(online.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(!totalsUsers(m_service.requests()).isEmpty(), 30000);
    const QString user = totalsUsers(m_service.requests()).first();
    QVERIFY2(user.toInt() > 0, qPrintable(user));
    // What the start-up reply had the cache write is on disk once the
    // companies, written last, are.
    QVERIFY2(m_tavo.waitForLog("CacheStorage::saveData type 4 finished"),
             "see artefacts/tst_offlineroad/logs.txt");

    const qint64 main = m_tavo.mainPid();
    QVERIFY(main > 0);
    QCOMPARE(::kill(pid_t(main), SIGKILL), 0);
    m_tavo.stop();
    QVERIFY(m_service.settleClients(10000));
    QVERIFY(m_service.clearRequests());
    QVERIFY(m_service.script(QJsonObject {{"path", "*"}, {"drop", true}, {"times", 0}}));
    QVERIFY2(m_tavo.restart(), qPrintable(m_tavo.errorString()));
    QVERIFY2(m_tavo.waitForLog("MainWindow::onAuthorized offline"),
             "see artefacts/tst_offlineroad/logs.txt");
    QTRY_VERIFY_WITH_TIMEOUT(!totalsUsers(m_service.requests()).isEmpty(), 30000);
    QCOMPARE(totalsUsers(m_service.requests()).first(), user);
    QVERIFY(m_service.clearScripts());
}

void TestOfflineRoad::endedBySignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("toBoth");
    // A kill of the program's pid reaches the launcher; a logout or a
    // terminal signals every process, the main process too.
    QTest::newRow("SIGTERM to the launcher") << int(SIGTERM) << false;
    QTest::newRow("SIGHUP to both") << int(SIGHUP) << true;
}

void TestOfflineRoad::endedBySignal()
{
    QFETCH(int, signal);
    QFETCH(bool, toBoth);
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    QVERIFY(MainRoad::seed(m_service, 3600));
    // The system's clock: the stop is compared with the moment of the signal.
    m_tavo.setEnvironment("TAVO_TEST_ENGINE_CLOCK", QString());
    QVERIFY2(m_tavo.start(QStringLiteral(TAVO_PROGRAM), m_service.baseUrl(), m_service.socketUrl(),
                          m_service.caFile()),
             qPrintable(m_tavo.errorString()));
    RoadWindow road;
    QVERIFY2(openFirstTask(road, m_tavo, "s"), qPrintable(road.errorString()));
    QVERIFY2(road.startWithConsent("s3-consent.png", "s4-running.png"),
             qPrintable(road.errorString()));
    const QJsonArray starts = MainRoad::waitForTimerLog(m_service, "start", 1, 30000);
    QCOMPARE(starts.size(), 1);
    const QDateTime started
        = serviceTime(starts.first().toObject().value("body").toObject().value("dta_start"));
    QVERIFY(started.isValid());

    // Well before the first minute: the end stops the timer at the moment
    // of the signal; a killed run could only stop it at its start.
    const qint64 main = m_tavo.mainPid();
    QVERIFY(main > 0);
    QTest::qWait(8000);
    const QDateTime signalled = QDateTime::currentDateTime();
    QCOMPARE(::kill(pid_t(m_tavo.launcherPid()), signal), 0);
    if (toBoth)
        QCOMPARE(::kill(pid_t(main), signal), 0);
    QVERIFY2(m_tavo.waitForExit(60000), "the launcher did not end with 0");
    QVERIFY(m_tavo.waitForLog("; quitting", 0));
    QVERIFY(m_tavo.waitForLog("Finished \"Tavo", 0));
    // The service's time difference the start was saved with: the stop is
    // on the same clock.
    const QRegularExpressionMatch saved
        = QRegularExpression(QStringLiteral("TimeManager::saveStarted (-?\\d+)"))
              .match(QString::fromUtf8(m_tavo.log()));
    QVERIFY2(saved.hasMatch(), "see artefacts/tst_offlineroad/logs.txt");
    const int timeDiff = saved.captured(1).toInt();
    m_tavo.stop();

    // Sent as the program quit or at its next start: once, at the signal.
    QVERIFY2(m_tavo.restart(), qPrintable(m_tavo.errorString()));
    const QJsonArray stops = MainRoad::waitForTimerLog(m_service, "stop", 1, 60000);
    QCOMPARE(stops.size(), 1);
    const QDateTime ended
        = serviceTime(stops.first().toObject().value("body").toObject().value("dta_end"));
    // The stop is the moment the program took the signal, however late its
    // tick was, where a killed run's would be the start itself: on the
    // service's clock and in whole seconds (the tracked seconds and the
    // service's format each drop a part of one), with a second to spare.
    const QDateTime asked = signalled.addSecs(timeDiff);
    QVERIFY2(ended >= asked.addSecs(-3) && ended <= asked.addSecs(30),
             qPrintable(QStringLiteral("stopped at %1, signalled at %2, started at %3, "
                                       "time difference %4 s")
                            .arg(ended.toString(Qt::ISODate), signalled.toString(Qt::ISODate),
                                 started.toString(Qt::ISODate))
                            .arg(timeDiff)));
    QVERIFY(!m_tavo.log().contains("its stop is stored for"));
    QCOMPARE(MainRoad::timerLog(m_service, "start").size(), 1);
}

QTEST_MAIN(TestOfflineRoad)
#include "tst_offlineroad.moc"
