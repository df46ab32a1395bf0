// The action queue across killed processes: a filler program stores timer
// actions through its queue until it is killed with SIGKILL at a random
// point; the next run goes on where the table ends. At the end the service
// must have taken every action exactly once, in order, each under the timer
// of its own start.
//
// Each action carries its sequence number in its time (the shared base time
// plus that many seconds) or, for a note change, in its text. Each filler
// sends under a client name of its own, so the service's log tells which
// process sent what. The one resend that cannot be told from a loss is the
// row on the wire when its sender was killed: the service may have taken it
// while the table still holds it. That row, and only that one, may come
// again as the first action of the next sender; a sender repeats a row
// otherwise only after it logged a retry (a reply lost to a timeout on a
// loaded machine).
//
// The same with a store that cannot be written where it belongs (a folder
// in its place, a read-only file, a read-only folder), the fillers and the
// drain running as a second user of the machine whose own the file is not.

#include "queuefixture.h"

#include "api/serviceconstants.h"

#include "core/scrambler.h"
#include "entities/cachestorage.h"
#include "logcapture.h"
#include "otheruser.h"
#include "testneeds.h"
#include "tracking/actionqueue.h"
#include "tracking/screenshot.h"
#include "tracking/timer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace QueueFixture;

namespace {

const char *const kFillerSwitch = "--filler";
const char *const kDrainSwitch = "--drain";
constexpr int kRounds = 6;

int seqOfDate(const QDateTime &date)
{
    return date.isValid() ? int(kBase.secsTo(date)) : -1;
}

int seqOfNote(const QString &note)
{
    return note.startsWith("seq ") ? note.mid(4).toInt() : -1;
}

int seqOfRow(int type, const QVariant &data)
{
    Timer timer;
    Screenshot screenshot;
    switch (type) {
    case ActionQueue::ACTION_START:
        timer.fromVariant(data);
        return seqOfDate(timer.dtaStart());
    case ActionQueue::ACTION_STOP:
        timer.fromVariant(data);
        return seqOfDate(timer.dtaEnd());
    case ActionQueue::ACTION_SCREENSHOT:
        screenshot.fromVariant(data);
        return seqOfDate(screenshot.dateTime());
    case ActionQueue::ACTION_ACTIVITY:
        return seqOfDate(data.toMap().value("dta").toDateTime());
    case ActionQueue::ACTION_NOTE_CHANGE:
        return seqOfNote(data.toString());
    default:
        return -1;
    }
}

// The sequence numbers the table holds, oldest row first.
QList<int> storedSeqs()
{
    QList<int> seqs;
    QSqlQuery query(CacheStorage::instance().database());
    query.exec("SELECT type, data FROM actions ORDER BY id");
    while (query.next())
        seqs << seqOfRow(query.value(0).toInt(),
                         decodeCacheVariant(query.value(1), StoreSeed::ActionQueue));
    return seqs;
}

int seqOfLogEntry(const QJsonObject &entry)
{
    const QString action = entry.value("action").toString();
    const QJsonObject body = entry.value("body").toObject();
    const auto date = [](const QJsonValue &text) {
        return seqOfDate(Timer::parseServiceDate(text.toString()));
    };
    if (action == "start")
        return date(body.value("dta_start"));
    if (action == "stop")
        return date(body.value("dta_end"));
    if (action == "activity")
        return date(body.value("dta"));
    if (action == "screenshot")
        return date(entry.value("dta"));
    return seqOfNote(body.value("note").toString());
}

// The filler: one action every few milliseconds, its number printed once
// it is stored, and "retry" whenever its queue is to send a row again. A
// timer has a start, three minutes, a screenshot, a note change and a stop;
// a run begins with a start, as the engine would.
class Filler : public QObject
{
public:
    Filler(int next)
        : m_next(next)
    {
        m_queue.setRetryDelayMs(20);
        m_queue.checkNextActionInQueue();
        connect(&m_tick, &QTimer::timeout, this, [this] { storeOne(); });
        m_tick.start(15);
    }

private:
    void storeOne()
    {
        const int seq = m_next++;
        const int step = m_startSeq < 0 ? 0 : seq - m_startSeq;
        if (step == 0) {
            fillTimer(m_timer, seq);
            m_startSeq = seq;
            m_queue.createTimer(m_timer);
        } else if (step <= 3) {
            minute(m_queue, seq, seq);
        } else if (step == 4) {
            Screenshot screenshot;
            screenshot.fromVariant(
                QVariantMap {{"dateTime", kBase.addSecs(seq)}, {"screenshot", QByteArray("jpeg")}});
            m_queue.enqueueScreenshot(screenshot);
        } else if (step == 5) {
            m_queue.enqueueNoteChange(QStringLiteral("seq %1").arg(seq));
        } else {
            m_timer.setDtaEnd(kBase.addSecs(seq));
            m_queue.stopTimer(m_timer);
            m_startSeq = -1;
        }
        std::printf("%d\n", seq);
        std::fflush(stdout);
    }

    ActionQueue m_queue;
    Timer m_timer;
    QTimer m_tick;
    int m_next;
    int m_startSeq = -1;
};

void reportRetries(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.contains(QLatin1String("next try in"))) {
        std::printf("retry\n");
        std::fflush(stdout);
    }
}

// --filler SESSION|offline CLIENT LAST: numbers go on after LAST and after
// what the table holds.
int runFiller(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    setUpProcess();
    if (!CacheStorage::instance().isOpen())
        return 2;
    const QStringList args = app.arguments();
    FakeService service;
    if (args.value(2) == "offline")
        goOffline();
    else if (service.join(args.value(2), args.value(3)))
        goOnline(service);
    else
        return 3;
    qInstallMessageHandler(reportRetries);
    if (!CacheStorage::instance().notice().isEmpty())
        std::printf("notice %s\n", qPrintable(CacheStorage::instance().filePath()));
    const QList<int> stored = storedSeqs();
    int last = args.value(4).toInt();
    if (!stored.isEmpty())
        last = std::max(last, *std::max_element(stored.begin(), stored.end()));
    Filler filler(last + 1);
    return app.exec();
}

// --drain BASE CA: sends what the table holds to the service at BASE, whose
// certificate CA signed; prints "retry" for each retry, then "drained".
int runDrain(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    setUpProcess();
    if (!CacheStorage::instance().isOpen())
        return 2;
    const QStringList args = app.arguments();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(args.value(3)));
    QSslConfiguration::setDefaultConfiguration(tls);
    Service::setApiBaseUrl(args.value(2));
    qInstallMessageHandler(reportRetries);
    ActionQueue queue;
    queue.setRetryDelayMs(20);
    if (!drain(queue, 120000))
        return 3;
    std::printf("drained\n");
    return 0;
}

// The second user of the store test: the parent of its data folder is its
// own, and its program folder holds a copy of this program with the shared
// core beside it.
bool makeStoreUser(OtherUser &user)
{
    if (!user.make() || !OtherUser::mine(user.root() + QStringLiteral("/data/Vantoral")))
        return false;
    for (const QString &file : {QCoreApplication::applicationFilePath(),
                                QStringLiteral(TAVO_BINARY_DIR "/src/libtavo_core.so")}) {
        const QString copy = user.programDir() + '/' + QFileInfo(file).fileName();
        if (!QFile::copy(file, copy) || ::chmod(QFile::encodeName(copy).constData(), 0755) != 0)
            return false;
    }
    return true;
}

QString storePath(const OtherUser &user)
{
    return user.dataDir() + '/' + QFileInfo(CacheStorage::filePathFor(kUser)).fileName();
}

// The copy of this program, run as the user; only its output is read.
QProcess *startAsUser(const OtherUser &user, const QStringList &args)
{
    QProcessEnvironment library;
    library.insert(QStringLiteral("LD_LIBRARY_PATH"), user.programDir());
    const QString program
        = user.programDir() + '/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return user.start(program, args, OtherUser::Errors::Dropped, library);
}

// What one filler printed before it was killed.
struct Printed
{
    int last = 0;
    int numbers = 0;
    int retries = 0;

    void read(const QByteArray &out)
    {
        numbers = retries = 0;
        for (const QByteArray &line : out.split('\n')) {
            bool isNumber = false;
            const int seq = line.toInt(&isNumber);
            if (isNumber) {
                ++numbers;
                last = std::max(last, seq);
            } else if (line == "retry") {
                ++retries;
            }
        }
    }
};

} // namespace

class TestActionQueueCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedWhileOffline();
    void killedWhileSending();
    void unwritableStore_data();
    void unwritableStore();

private:
    // Runs and kills the fillers; the highest number one printed is the
    // last action known to be stored.
    void runRounds(bool online, int &lastPrinted);
    // Drains the table and checks what the service took.
    void drainAndCheck(int lastPrinted);
    // Checks that the service took every action up to lastPrinted once, in
    // order, each under the timer of its start.
    void checkDelivered(int lastPrinted);

    FakeService m_service;
    // Retries each client logged (the drain of the test is "").
    QHash<QString, int> m_retries;
};

void TestActionQueueCrash::initTestCase()
{
    setUpProcess();
}

void TestActionQueueCrash::runRounds(bool online, int &lastPrinted)
{
    CacheStorage::instance().close();
    const QString file = CacheStorage::filePathFor(kUser);
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    m_retries.clear();

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("random seed %u", seed);
    QRandomGenerator random(seed);
    lastPrinted = 0;
    for (int round = 0; round < kRounds; ++round) {
        const QString client = QStringLiteral("filler%1").arg(round);
        QProcess filler;
        filler.setStandardErrorFile(QProcess::nullDevice());
        filler.start(QCoreApplication::applicationFilePath(),
                     {kFillerSwitch, online ? m_service.sessionId() : QStringLiteral("offline"),
                      client, QString::number(lastPrinted)});
        QVERIFY(filler.waitForStarted(60000));
        // Only what was printed counts, however slowly the machine runs.
        const int wanted = random.bounded(10, 80);
        QByteArray out;
        Printed printed;
        QDeadlineTimer deadline(120000);
        while (printed.numbers < wanted && !deadline.hasExpired()
               && filler.state() == QProcess::Running) {
            filler.waitForReadyRead(1000);
            out += filler.readAllStandardOutput();
            printed.read(out);
        }
        QVERIFY2(printed.numbers >= wanted, out.constData());
        // Anywhere within the next tick or so.
        QThread::usleep(random.bounded(20000));
        filler.kill(); // SIGKILL
        QVERIFY(filler.waitForFinished(60000));
        QCOMPARE(filler.exitStatus(), QProcess::CrashExit);
        out += filler.readAllStandardOutput();
        printed.last = lastPrinted;
        printed.read(out);
        lastPrinted = printed.last;
        if (online) {
            m_retries.insert(client, printed.retries);
            // What the killed filler had on the wire is recorded before the
            // next one starts.
            QVERIFY2(m_service.settleClients(60000), qPrintable(m_service.errorString()));
        }
    }
}

void TestActionQueueCrash::drainAndCheck(int lastPrinted)
{
    CacheStorage::instance().initDb(kUser);
    QVERIFY(CacheStorage::instance().isOpen());
    QSqlQuery check(CacheStorage::instance().database());
    QVERIFY(check.exec("PRAGMA integrity_check") && check.next());
    QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));

    goOnline(m_service);
    {
        LogCapture log; // also keeps the lines of each request quiet
        ActionQueue queue;
        queue.setRetryDelayMs(20);
        QVERIFY(drain(queue, 180000));
        m_retries.insert(QString(), log.count(QStringLiteral("next try in")));
    }
    QCOMPARE(rowCount(), 0);
    checkDelivered(lastPrinted);
}

void TestActionQueueCrash::checkDelivered(int lastPrinted)
{
    // Walks the log in the order the service took it: each action is the
    // next number, or repeats the one before when its sender was killed
    // with it on the wire or had logged a retry.
    int expected = 1;
    int resentAfterKill = 0;
    QHash<QString, int> retriesLeft = m_retries;
    QString previousClient;
    QHash<int, QSet<int>> timersOfStart;
    QHash<int, int> timerInUse;
    int lastStart = -1;
    for (const QJsonValue &value : timerLog(m_service)) {
        const QJsonObject entry = value.toObject();
        const int seq = seqOfLogEntry(entry);
        const QString client = entry.value("client").toString();
        const QString where = QStringLiteral("action %1 of %2 (%3 expected)")
                                  .arg(seq)
                                  .arg(client.isEmpty() ? QStringLiteral("the drain") : client)
                                  .arg(expected);
        if (seq == expected) {
            ++expected;
        } else if (seq == expected - 1 && client != previousClient) {
            ++resentAfterKill;
        } else if (seq == expected - 1 && retriesLeft.value(client) > 0) {
            --retriesLeft[client];
        } else {
            QFAIL(qPrintable(where + QStringLiteral(": out of order or sent twice")));
        }
        previousClient = client;

        // Every action of a start goes under one timer that start made.
        const int timerId = entry.value("id_timer").toInt();
        if (entry.value("action").toString() == "start") {
            timersOfStart[seq].insert(timerId);
            lastStart = seq;
        } else {
            QVERIFY2(timersOfStart.value(lastStart).contains(timerId),
                     qPrintable(where + QStringLiteral(" under timer %1").arg(timerId)));
            QVERIFY2(timerInUse.value(lastStart, timerId) == timerId,
                     qPrintable(where + QStringLiteral(" under a second timer %1").arg(timerId)));
            timerInUse.insert(lastStart, timerId);
        }
    }
    const int delivered = expected - 1;
    qInfo("%d actions delivered, %d sent again after a kill", delivered, resentAfterKill);
    // All that was printed, and at most the one stored when its filler was
    // killed before it could say so.
    QVERIFY2(
        delivered >= lastPrinted && delivered <= lastPrinted + 1,
        qPrintable(QStringLiteral("%1 delivered, %2 printed").arg(delivered).arg(lastPrinted)));
}

void TestActionQueueCrash::killedWhileOffline()
{
    int lastPrinted = 0;
    runRounds(false, lastPrinted);
    if (QTest::currentTestFailed())
        return;
    // Nothing was sent: every action stored exactly once, in order.
    CacheStorage::instance().initDb(kUser);
    const QList<int> stored = storedSeqs();
    CacheStorage::instance().close();
    QVERIFY(stored.size() >= lastPrinted);
    for (int i = 0; i < stored.size(); ++i)
        QCOMPARE(stored.at(i), i + 1);
    drainAndCheck(lastPrinted);
}

void TestActionQueueCrash::killedWhileSending()
{
    int lastPrinted = 0;
    runRounds(true, lastPrinted);
    if (QTest::currentTestFailed())
        return;
    drainAndCheck(lastPrinted);
}

void TestActionQueueCrash::unwritableStore_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("elsewhere"); // kept outside the data folder
    QTest::addColumn<bool>("writableAgain"); // the folder, before the drain

    QTest::newRow("folder in its place") << "folder" << false << false;
    QTest::newRow("read-only file") << "read-only file" << false << false;
    QTest::newRow("read-only folder") << "read-only folder" << true << false;
    QTest::newRow("read-only folder, writable again") << "read-only folder" << true << true;
}

// Two fillers as the second user, each killed, then a drain as that user:
// the service takes every action, also when the drain finds the data folder
// writable again and the actions in the file kept elsewhere.
void TestActionQueueCrash::unwritableStore()
{
    QFETCH(QString, place);
    QFETCH(bool, elsewhere);
    QFETCH(bool, writableAgain);
    TAVO_NEED(OtherUser::available(), "root and setpriv, for a user the store is not writable for");
    OtherUser user;
    QVERIFY(makeStoreUser(user));
    const QString store = storePath(user);
    const QByteArray storeName = QFile::encodeName(store);
    if (place == "folder") {
        QVERIFY(OtherUser::mine(user.dataDir()));
        QVERIFY(QDir().mkpath(store + "/inside"));
    } else {
        // The root's, as an installer run as root may leave them.
        QVERIFY(QDir().mkpath(user.dataDir()));
        QVERIFY(::chmod(QFile::encodeName(user.dataDir()).constData(), 0755) == 0);
        if (place == "read-only file")
            QVERIFY(OtherUser::mine(user.dataDir()));
        QFile file(store);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(::chmod(storeName.constData(), 0644) == 0);
    }
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    const QString ca = user.root() + "/ca.crt";
    QVERIFY(QFile::copy(m_service.caFile(), ca));
    QVERIFY(::chmod(QFile::encodeName(ca).constData(), 0644) == 0);

    int lastPrinted = 0;
    QString keptIn;
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<QProcess> filler(
            startAsUser(user, {kFillerSwitch, "offline", "filler", QString::number(lastPrinted)}));
        QVERIFY(filler->waitForStarted(60000));
        QByteArray out;
        Printed printed;
        printed.last = lastPrinted;
        QDeadlineTimer deadline(120000);
        while (printed.numbers < 15 && !deadline.hasExpired()
               && filler->state() == QProcess::Running) {
            filler->waitForReadyRead(1000);
            out += filler->readAllStandardOutput();
            printed.read(out);
        }
        QVERIFY2(printed.numbers >= 15, out.constData());
        filler->kill(); // SIGKILL
        QVERIFY(filler->waitForFinished(60000));
        out += filler->readAllStandardOutput();
        printed.read(out);
        lastPrinted = printed.last;
        // The user is told where the file is kept when that is not its
        // folder, and every run keeps it in the same place.
        const int notice = out.indexOf("notice ");
        QCOMPARE(notice >= 0, elsewhere);
        if (elsewhere) {
            const QString file = QString::fromLocal8Bit(
                out.mid(notice + 7, out.indexOf('\n', notice) - notice - 7));
            QVERIFY2(file.startsWith(user.cacheDir() + '/'), qPrintable(file));
            QVERIFY(keptIn.isEmpty() || keptIn == file);
            keptIn = file;
        }
    }
    if (!elsewhere) {
        // Moved aside once, and the new file took its place.
        QCOMPARE(QDir(user.dataDir()).entryList({"*.damaged-*"}, QDir::AllEntries).size(), 1);
        QVERIFY(QFileInfo(store).isFile());
    }
    if (writableAgain)
        QVERIFY(OtherUser::mine(user.dataDir()));

    std::unique_ptr<QProcess> drainer(startAsUser(user, {kDrainSwitch, m_service.baseUrl(), ca}));
    QVERIFY(drainer->waitForFinished(180000));
    const QByteArray out = drainer->readAllStandardOutput();
    QVERIFY2(drainer->exitCode() == 0 && out.endsWith("drained\n"), out.constData());
    if (writableAgain) {
        // The drain used the file in its place and took the other's actions.
        QVERIFY2(!QFile::exists(keptIn), qPrintable(keptIn));
        QVERIFY(QFileInfo(store).isFile());
    }
    m_retries.clear();
    m_retries.insert(QString(), out.count("retry\n"));
    checkDelivered(lastPrinted);
    qInfo("%d actions of two killed runs delivered", lastPrinted);
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], kFillerSwitch) == 0)
        return runFiller(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], kDrainSwitch) == 0)
        return runDrain(argc, argv);
    QGuiApplication app(argc, argv);
    TestActionQueueCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_actionqueuecrash.moc"
