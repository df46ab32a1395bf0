// The action queue across killed processes: a filler program stores timer
// actions through its queue until it is killed with SIGKILL at a random
// point; the next run goes on where the table ends. At the end the service
// must have every action, in order, each under its own timer.
//
// Each action carries its sequence number in its time (the shared base time
// plus that many seconds) or, for a note change, in its text.

#include "queuefixture.h"

#include "core/scrambler.h"
#include "entities/cachestorage.h"
#include "logcapture.h"
#include "tracking/actionqueue.h"
#include "tracking/screenshot.h"
#include "tracking/timer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace QueueFixture;

namespace {

const char *const kFillerSwitch = "--filler";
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
// it is stored. A timer has a start, three minutes, a screenshot, a note
// change and a stop; a run begins with a start, as the engine would.
class Filler : public QObject
{
public:
    Filler(int next)
        : m_next(next)
    {
        m_queue.setRetryDelays(20, 100);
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
    else if (service.join(args.value(2)))
        goOnline(service);
    else
        return 3;
    const QList<int> stored = storedSeqs();
    int last = args.value(3).toInt();
    if (!stored.isEmpty())
        last = std::max(last, *std::max_element(stored.begin(), stored.end()));
    Filler filler(last + 1);
    return app.exec();
}

} // namespace

class TestActionQueueCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedWhileOffline();
    void killedWhileSending();

private:
    // Runs and kills the filler; returns the kills and the last number a
    // filler printed.
    void runRounds(bool online, int &lastPrinted);
    // Drains the table and checks what the service took; duplicates of a
    // row in flight at a kill are allowed up to allowedDuplicates.
    void drainAndCheck(int lastPrinted, int allowedDuplicates);

    FakeService m_service;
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

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("random seed %u", seed);
    QRandomGenerator random(seed);
    lastPrinted = 0;
    for (int round = 0; round < kRounds; ++round) {
        int delivered = 0;
        if (online) {
            QTest::qWait(300); // what the last filler had on the wire arrives
            for (const QJsonValue &entry : timerLog(m_service))
                delivered = std::max(delivered, seqOfLogEntry(entry.toObject()));
        }
        QProcess filler;
        filler.setStandardErrorFile(QProcess::nullDevice());
        filler.start(QCoreApplication::applicationFilePath(),
                     {kFillerSwitch, online ? m_service.sessionId() : QStringLiteral("offline"),
                      QString::number(delivered)});
        QVERIFY(filler.waitForStarted());
        const int wanted = random.bounded(10, 80);
        QByteArray out;
        while (out.count('\n') < wanted && filler.waitForReadyRead(20000))
            out += filler.readAllStandardOutput();
        QVERIFY2(out.count('\n') >= wanted, out.constData());
        QThread::usleep(random.bounded(4000));
        filler.kill(); // SIGKILL
        QVERIFY(filler.waitForFinished());
        QCOMPARE(filler.exitStatus(), QProcess::CrashExit);
        out += filler.readAllStandardOutput();
        lastPrinted = std::max(lastPrinted, out.trimmed().split('\n').last().toInt());
    }
}

void TestActionQueueCrash::drainAndCheck(int lastPrinted, int allowedDuplicates)
{
    QTest::qWait(300);
    CacheStorage::instance().initDb(kUser);
    QVERIFY(CacheStorage::instance().isOpen());
    QSqlQuery check(CacheStorage::instance().database());
    QVERIFY(check.exec("PRAGMA integrity_check") && check.next());
    QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));

    goOnline(m_service);
    {
        LogCapture quiet; // one line per request
        ActionQueue queue;
        queue.setRetryDelays(20, 100);
        QVERIFY(drain(queue, 60000));
    }
    QCOMPARE(rowCount(), 0);

    // In order, without a gap, each once (or again right after itself when
    // its reply was lost to a kill).
    QList<int> seqs;
    int duplicates = 0;
    QHash<int, QSet<int>> timersOfStart;
    int lastStart = -1;
    for (const QJsonValue &value : timerLog(m_service)) {
        const QJsonObject entry = value.toObject();
        const int seq = seqOfLogEntry(entry);
        const int timerId = entry.value("id_timer").toInt();
        if (entry.value("action").toString() == "start") {
            timersOfStart[seq].insert(timerId);
            lastStart = seq;
        } else {
            // Under a timer of the start it belongs to, never another.
            QVERIFY2(timersOfStart.value(lastStart).contains(timerId),
                     qPrintable(QStringLiteral("action %1 under timer %2").arg(seq).arg(timerId)));
        }
        if (!seqs.isEmpty() && seqs.last() == seq)
            ++duplicates;
        else
            seqs << seq;
    }
    qInfo("%d actions delivered, %d sent again after a kill", int(seqs.size()), duplicates);
    QVERIFY(seqs.size() >= lastPrinted);
    for (int i = 0; i < seqs.size(); ++i)
        QCOMPARE(seqs.at(i), i + 1);
    QVERIFY2(duplicates <= allowedDuplicates, qPrintable(QString::number(duplicates)));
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
    drainAndCheck(lastPrinted, 0);
}

void TestActionQueueCrash::killedWhileSending()
{
    int lastPrinted = 0;
    runRounds(true, lastPrinted);
    if (QTest::currentTestFailed())
        return;
    // A reply lost to a kill sends its row again: at most once per kill.
    drainAndCheck(lastPrinted, kRounds);
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], kFillerSwitch) == 0)
        return runFiller(argc, argv);
    QGuiApplication app(argc, argv);
    TestActionQueueCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_actionqueuecrash.moc"
