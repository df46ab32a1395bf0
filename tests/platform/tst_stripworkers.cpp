#include "platform/jpeg/stripworkers.h"
#include "threadfolders.h"

#include <QFile>
#include <QTest>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class TestStripWorkers : public QObject
{
    Q_OBJECT

private slots:
    void eachStripOnce_data();
    void eachStripOnce();
    void stripsRunAtOnce();
    void runsFromSeveralThreadsTakeTurns();
    void standbyEndsWithItsOwnerOrItsBound_data();
    void standbyEndsWithItsOwnerOrItsBound();
    void threadsStartOnFirstUseAndEndWithTheWorkers();
};

namespace {

// The scheduler state ("R", "S", ...) and processor time (user and
// system, in clock ticks) of each of this process's strip threads.
struct ThreadStates
{
    QStringList states;
    qint64 ticks = 0;
};

ThreadStates stripThreads()
{
    ThreadStates threads;
    for (const QString &folder : threadFolders("strips")) {
        QFile stat(folder + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the fields after the last parenthesis,
        // the times 12th and 13th of them.
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        if (fields.size() < 13)
            continue;
        threads.states << QString::fromLatin1(fields[0]);
        threads.ticks += fields[11].toLongLong() + fields[12].toLongLong();
    }
    return threads;
}

QStringList stripThreadStates()
{
    return stripThreads().states;
}

// Every one of count threads has called arrive(): false when they did not
// all come within a generous wait (they do not run at once).
class Meeting
{
public:
    explicit Meeting(int count)
        : m_count(count)
    { }
    bool arrive()
    {
        std::unique_lock<std::mutex> locked(m_lock);
        if (++m_arrived == m_count)
            m_all.notify_all();
        return m_all.wait_for(locked, std::chrono::seconds(20),
                              [this] { return m_arrived >= m_count; });
    }

private:
    const int m_count;
    int m_arrived = 0;
    std::mutex m_lock;
    std::condition_variable m_all;
};

} // namespace

void TestStripWorkers::eachStripOnce_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("count");
    QTest::newRow("caller only") << 0 << 9;
    QTest::newRow("one strip") << 3 << 1;
    QTest::newRow("fewer strips than threads") << 6 << 4;
    QTest::newRow("many strips") << 3 << 1000;
    // More than one batch holds.
    QTest::newRow("over a batch") << 2 << 70000;
    QTest::newRow("nothing") << 2 << 0;
}

void TestStripWorkers::eachStripOnce()
{
    QFETCH(int, threads);
    QFETCH(int, count);
    StripWorkers workers(threads);
    QCOMPARE(workers.concurrency(), threads + 1);
    // Twice: the second run reuses the threads of the first.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        workers.run(count, [&](int i) { ++runs[std::size_t(i)]; });
        for (int i = 0; i < count; ++i)
            QVERIFY2(runs[std::size_t(i)] == 1, qPrintable(QString::number(i)));
    }
}

void TestStripWorkers::stripsRunAtOnce()
{
    // Each strip waits for all the others: the run only ends when the
    // threads and the caller work at the same time.
    for (const bool standby : {false, true}) {
        StripWorkers workers(3);
        const std::unique_ptr<StripWorkers::Standby> ahead(
            standby ? new StripWorkers::Standby(&workers) : nullptr);
        Meeting meeting(4);
        std::atomic<int> met {0};
        std::atomic<bool> onCaller {false};
        const Qt::HANDLE caller = QThread::currentThreadId();
        workers.run(4, [&](int) {
            met += meeting.arrive() ? 1 : 0;
            if (QThread::currentThreadId() == caller)
                onCaller = true;
        });
        QCOMPARE(met.load(), 4);
        QVERIFY(onCaller);
    }
}

void TestStripWorkers::runsFromSeveralThreadsTakeTurns()
{
    StripWorkers workers(3);
    constexpr int kRuns = 200, kStrips = 7;
    std::vector<std::unique_ptr<QThread>> callers;
    std::atomic<int> wrong {0};
    for (int c = 0; c < 3; ++c) {
        callers.emplace_back(QThread::create([&] {
            for (int r = 0; r < kRuns; ++r) {
                std::vector<std::atomic<int>> runs(kStrips);
                workers.run(kStrips, [&](int i) { ++runs[std::size_t(i)]; });
                for (const std::atomic<int> &n : runs)
                    wrong += n == 1 ? 0 : 1;
            }
        }));
        callers.back()->start();
    }
    for (const std::unique_ptr<QThread> &caller : callers)
        QVERIFY(caller->wait(60000));
    QCOMPARE(wrong.load(), 0);
}

void TestStripWorkers::standbyEndsWithItsOwnerOrItsBound_data()
{
    QTest::addColumn<bool>("kept"); // the standby lives on past its bound
    QTest::newRow("ended by its owner") << false;
    QTest::newRow("ended by its bound") << true;
}

void TestStripWorkers::standbyEndsWithItsOwnerOrItsBound()
{
    // While a standby lasts, the threads run (yielding); after it they
    // sleep again, whether the standby went or outlived its bound.
    QFETCH(bool, kept);
    StripWorkers workers(3);
    workers.run(8, [](int) {}); // the threads are there, and asleep
    const QStringList asleep {"S", "S", "S"};
    QTRY_COMPARE_WITH_TIMEOUT(stripThreadStates(), asleep, 20000);
    const qint64 ticksBefore = stripThreads().ticks;
    auto standby = std::make_unique<StripWorkers::Standby>(&workers, kept ? 2000 : 600000);
    if (kept) {
        // They run for a while, then sleep with the standby still there.
        QTRY_VERIFY_WITH_TIMEOUT(stripThreads().ticks > ticksBefore, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(stripThreadStates(), asleep, 20000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!stripThreadStates().contains("S"), 20000);
        standby.reset();
        QTRY_COMPARE_WITH_TIMEOUT(stripThreadStates(), asleep, 20000);
    }
    // They still take work, asleep or standing by.
    std::atomic<int> runs {0};
    workers.run(5, [&](int) { ++runs; });
    QCOMPARE(runs.load(), 5);
}

void TestStripWorkers::threadsStartOnFirstUseAndEndWithTheWorkers()
{
    QVERIFY(stripThreadStates().isEmpty());
    {
        StripWorkers workers(2);
        QVERIFY(stripThreadStates().isEmpty());
        const StripWorkers::Standby standby(&workers);
        QTRY_COMPARE_WITH_TIMEOUT(stripThreadStates().size(), 2, 20000);
        // None for a caller alone.
        StripWorkers alone(0);
        const StripWorkers::Standby none(&alone);
        QCOMPARE(stripThreadStates().size(), 2);
    }
    QVERIFY(stripThreadStates().isEmpty());
}

QTEST_GUILESS_MAIN(TestStripWorkers)
#include "tst_stripworkers.moc"
