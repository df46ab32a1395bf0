// The hook's records cross to the GUI thread in batches: urgent ones at the
// end of their round, motion after a short delay, in order, one delivery on
// its way at a time.
#include "tracking/hookrecordbatch.h"

#include <QTest>

using namespace InputEventRecord;
using Clock = HookRecordBatch::Clock;

namespace {

Body record(std::int32_t type, std::uint64_t number)
{
    Header header;
    header.type = type;
    header.time = number; // tells the records apart
    Body body {};
    writeHeader(body, header);
    return body;
}

std::vector<std::uint64_t> numbers(const std::vector<Body> &records)
{
    std::vector<std::uint64_t> list;
    for (const Body &body : records)
        list.push_back(readLE<std::uint64_t>(body, Offset::Time));
    return list;
}

} // namespace

class TestHookRecordBatch : public QObject
{
    Q_OBJECT

private slots:
    void whenPosted_data();
    void whenPosted();
    void oneDeliveryAtATime();
    void takeMovesEarly_data();
    void takeMovesEarly();
    void flushAndOverflow();
};

void TestHookRecordBatch::whenPosted_data()
{
    QTest::addColumn<QVector<int>>("types");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("moves wait") << QVector<int> {MouseMoved, MouseMoved, MouseDragged} << false;
    QTest::newRow("wheel waits") << QVector<int> {MouseWheel} << false;
    QTest::newRow("key press") << QVector<int> {KeyPressed} << true;
    QTest::newRow("moves, then a key")
        << QVector<int> {MouseMoved, MouseMoved, KeyReleased} << true;
    QTest::newRow("button press") << QVector<int> {MouseMoved, MousePressed} << true;
    QTest::newRow("hook enabled") << QVector<int> {HookEnabled} << true;
}

// Urgent records leave at the end of their round; motion waits kDelayMs from
// its first record, and the round end says when the hook must call again:
// one time for the whole batch, so the hook sets its timer once per batch.
void TestHookRecordBatch::whenPosted()
{
    QFETCH(QVector<int>, types);
    QFETCH(bool, atOnce);
    const Clock::time_point none = Clock::time_point::max();
    int posts = 0;
    HookRecordBatch batch([&posts] { ++posts; });
    QVERIFY(batch.roundEnd() == none);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < types.size(); ++i)
        batch.append(record(types[i], std::uint64_t(i)));
    const Clock::time_point due = batch.roundEnd(start + std::chrono::milliseconds(2));
    QCOMPARE(posts, atOnce ? 1 : 0);
    if (atOnce) {
        QVERIFY(due == none);
    } else {
        QVERIFY(due >= start + std::chrono::milliseconds(HookRecordBatch::kDelayMs));
        QVERIFY(due <= Clock::now() + std::chrono::milliseconds(HookRecordBatch::kDelayMs));
        batch.append(record(types.first(), 99));
        QVERIFY(batch.roundEnd(start + std::chrono::milliseconds(3)) == due);
        QCOMPARE(posts, 0);
        QVERIFY(batch.roundEnd(due) == none);
        QCOMPARE(posts, 1);
    }
    std::vector<Body> taken;
    batch.take(taken);
    QCOMPARE(int(taken.size()), types.size() + (atOnce ? 0 : 1));
    QVERIFY(batch.roundEnd() == none);
}

// While a batch is on its way, later records join it; after the GUI thread
// took it, the next record starts a new one. Order is kept throughout.
void TestHookRecordBatch::oneDeliveryAtATime()
{
    int posts = 0;
    HookRecordBatch batch([&posts] { ++posts; });
    batch.append(record(KeyPressed, 1));
    batch.roundEnd();
    batch.append(record(MouseMoved, 2));
    batch.append(record(KeyReleased, 3));
    QVERIFY(batch.roundEnd() == Clock::time_point::max());
    QCOMPARE(posts, 1);
    std::vector<Body> taken;
    batch.take(taken);
    QCOMPARE(numbers(taken), (std::vector<std::uint64_t> {1, 2, 3}));

    batch.append(record(KeyTyped, 4));
    batch.roundEnd();
    QCOMPARE(posts, 2);
    batch.take(taken);
    QCOMPARE(numbers(taken), (std::vector<std::uint64_t> {4}));
}

void TestHookRecordBatch::takeMovesEarly_data()
{
    QTest::addColumn<QVector<int>>("types");
    QTest::addColumn<bool>("taken");
    QTest::newRow("moves and wheel") << QVector<int> {MouseMoved, MouseWheel, MouseDragged} << true;
    QTest::newRow("a click among moves")
        << QVector<int> {MouseMoved, MousePressed, MouseMoved} << false;
    QTest::newRow("nothing queued") << QVector<int> {} << true;
}

// A reader that needs the newest moves takes them before they are due, but
// never a batch with a key or button event: that one has its own delivery.
// The delivery posted for taken moves then finds what came after them.
void TestHookRecordBatch::takeMovesEarly()
{
    QFETCH(QVector<int>, types);
    QFETCH(bool, taken);
    int posts = 0;
    HookRecordBatch batch([&posts] { ++posts; });
    for (int i = 0; i < types.size(); ++i)
        batch.append(record(types[i], std::uint64_t(i)));
    batch.roundEnd();
    std::vector<Body> early;
    QCOMPARE(batch.takeMoves(early), taken);
    QCOMPARE(int(early.size()), taken ? types.size() : 0);
    QCOMPARE(posts, taken ? 0 : 1);

    batch.append(record(MouseMoved, 100));
    batch.flush();
    std::vector<Body> later;
    batch.take(later);
    std::vector<std::uint64_t> expected;
    if (!taken) {
        for (int i = 0; i < types.size(); ++i)
            expected.push_back(std::uint64_t(i));
    }
    expected.push_back(100);
    QCOMPARE(numbers(later), expected);
}

// The end of a run posts what is left, due or not; a GUI thread that takes
// nothing for a long time costs bounded memory and a count of dropped events.
void TestHookRecordBatch::flushAndOverflow()
{
    int posts = 0;
    HookRecordBatch batch([&posts] { ++posts; });
    batch.flush();
    QCOMPARE(posts, 0);
    batch.append(record(MouseMoved, 1));
    batch.flush();
    QCOMPARE(posts, 1);
    std::vector<Body> taken;
    batch.take(taken);
    QCOMPARE(numbers(taken), (std::vector<std::uint64_t> {1}));

    const std::size_t extra = 5;
    for (std::size_t i = 0; i < HookRecordBatch::kMaxRecords + extra; ++i)
        batch.append(record(MouseMoved, i));
    QCOMPARE(batch.dropped(), extra);
    batch.take(taken);
    QCOMPARE(taken.size(), HookRecordBatch::kMaxRecords);
    QCOMPARE(readLE<std::uint64_t>(taken.back(), Offset::Time),
             std::uint64_t(HookRecordBatch::kMaxRecords - 1));
    QCOMPARE(batch.dropped(), std::size_t(0));
}

QTEST_GUILESS_MAIN(TestHookRecordBatch)
#include "tst_hookrecordbatch.moc"
