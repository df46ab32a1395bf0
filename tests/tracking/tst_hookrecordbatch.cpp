// The hook's records cross to the GUI thread in batches: urgent ones at the
// end of their round, motion on the GUI thread's own schedule, in order, one
// delivery on its way at a time.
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

Body move(std::int32_t type, std::int16_t x, std::int16_t y)
{
    MouseEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    return encode(event);
}

std::vector<std::uint64_t> numbers(const std::vector<HookRecordBatch::Entry> &entries)
{
    std::vector<std::uint64_t> list;
    for (const HookRecordBatch::Entry &entry : entries)
        list.push_back(readLE<std::uint64_t>(entry.record, Offset::Time));
    return list;
}

} // namespace

class TestHookRecordBatch : public QObject
{
    Q_OBJECT

private slots:
    void whenPosted_data();
    void whenPosted();
    void motionSchedule();
    void oneDeliveryAtATime();
    void takeMovesEarly_data();
    void takeMovesEarly();
    void flushAndOverflow();
    void foldedMoves_data();
    void foldedMoves();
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

// Urgent records are posted at the end of their round and taken at once;
// motion is posted once and taken kDelayMs after its first record.
void TestHookRecordBatch::whenPosted()
{
    QFETCH(QVector<int>, types);
    QFETCH(bool, atOnce);
    const Clock::time_point none = Clock::time_point::max();
    int posts = 0;
    HookRecordBatch batch([&posts] { ++posts; });
    batch.keepEveryMove(true);
    batch.roundEnd();
    QCOMPARE(posts, 0);
    const auto delay = std::chrono::milliseconds(HookRecordBatch::kDelayMs);
    const Clock::time_point before = Clock::now();
    for (int i = 0; i < types.size(); ++i)
        batch.append(record(types[i], std::uint64_t(i)));
    batch.roundEnd();
    const Clock::time_point after = Clock::now();
    QCOMPARE(posts, 1);
    std::vector<HookRecordBatch::Entry> taken;
    const Clock::time_point due = batch.takePosted(taken);
    if (atOnce) {
        QVERIFY(due == none);
        QCOMPARE(int(taken.size()), types.size());
        return;
    }
    QVERIFY(taken.empty());
    QVERIFY(due >= before + delay && due <= after + delay);
    // Company joins without a post; the scheduled take gets it all.
    batch.append(record(types.first(), 99));
    batch.roundEnd();
    QCOMPARE(posts, 1);
    QVERIFY(batch.takeScheduled(taken, due) == due + delay);
    QCOMPARE(int(taken.size()), types.size() + 1);
    QCOMPARE(taken.back().record, record(types.first(), 99));
}

// While the mouse moves the GUI thread comes back every kDelayMs by itself
// and the hook posts nothing; an urgent record is posted all the same and
// takes what came before it; the first take that finds nothing ends the
// schedule, and the next move is posted again.
void TestHookRecordBatch::motionSchedule()
{
    const Clock::time_point none = Clock::time_point::max();
    const auto delay = std::chrono::milliseconds(HookRecordBatch::kDelayMs);
    int posts = 0;
    HookRecordBatch batch([&posts] { ++posts; });
    batch.keepEveryMove(true);
    std::vector<HookRecordBatch::Entry> taken;
    const Clock::time_point before = Clock::now();
    batch.append(record(MouseMoved, 1));
    batch.roundEnd();
    const Clock::time_point start = batch.takePosted(taken) - delay;
    QVERIFY(start >= before && start <= Clock::now());
    // A second post of moves (none is sent while scheduled) asks for no
    // second schedule.
    QVERIFY(batch.takePosted(taken) == none);
    batch.append(record(MouseMoved, 2));
    batch.roundEnd();
    QCOMPARE(posts, 1);
    QVERIFY(batch.takeScheduled(taken, start + delay) == start + 2 * delay);
    QCOMPARE(numbers(taken), (std::vector<std::uint64_t> {1, 2}));

    batch.append(record(MouseMoved, 3));
    batch.roundEnd();
    batch.append(record(KeyPressed, 4));
    batch.roundEnd();
    QCOMPARE(posts, 2);
    QVERIFY(batch.takePosted(taken) == none);
    QCOMPARE(numbers(taken), (std::vector<std::uint64_t> {3, 4}));

    QVERIFY(batch.takeScheduled(taken, start + 2 * delay) == none);
    QVERIFY(taken.empty());
    batch.append(record(MouseMoved, 5));
    batch.roundEnd();
    QCOMPARE(posts, 3);
}

// While a batch is on its way, later records join it; after the GUI thread
// took it, the next record starts a new one. Order is kept throughout.
void TestHookRecordBatch::oneDeliveryAtATime()
{
    int posts = 0;
    HookRecordBatch batch([&posts] { ++posts; });
    batch.keepEveryMove(true);
    batch.append(record(KeyPressed, 1));
    batch.roundEnd();
    batch.append(record(MouseMoved, 2));
    batch.append(record(KeyReleased, 3));
    batch.roundEnd();
    QCOMPARE(posts, 1);
    std::vector<HookRecordBatch::Entry> taken;
    batch.takePosted(taken);
    QCOMPARE(numbers(taken), (std::vector<std::uint64_t> {1, 2, 3}));

    batch.append(record(KeyTyped, 4));
    batch.roundEnd();
    QCOMPARE(posts, 2);
    batch.takePosted(taken);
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
    batch.keepEveryMove(true);
    for (int i = 0; i < types.size(); ++i)
        batch.append(record(types[i], std::uint64_t(i)));
    batch.roundEnd();
    std::vector<HookRecordBatch::Entry> early;
    QCOMPARE(batch.takeMoves(early), taken);
    QCOMPARE(int(early.size()), taken ? types.size() : 0);
    QCOMPARE(posts, types.isEmpty() ? 0 : 1);

    batch.append(record(MouseMoved, 100));
    batch.flush();
    std::vector<HookRecordBatch::Entry> later;
    batch.takePosted(later);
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
    batch.keepEveryMove(true);
    batch.flush();
    QCOMPARE(posts, 0);
    batch.append(record(MouseMoved, 1));
    batch.flush();
    QCOMPARE(posts, 1);
    std::vector<HookRecordBatch::Entry> taken;
    batch.takePosted(taken);
    QCOMPARE(numbers(taken), (std::vector<std::uint64_t> {1}));

    const std::size_t extra = 5;
    for (std::size_t i = 0; i < HookRecordBatch::kMaxRecords + extra; ++i)
        batch.append(record(MouseMoved, i));
    batch.roundEnd();
    QCOMPARE(batch.dropped(), extra);
    batch.takeScheduled(taken);
    QCOMPARE(taken.size(), HookRecordBatch::kMaxRecords);
    QCOMPARE(readLE<std::uint64_t>(taken.back().record, Offset::Time),
             std::uint64_t(HookRecordBatch::kMaxRecords - 1));
    QCOMPARE(batch.dropped(), std::size_t(0));
}

void TestHookRecordBatch::foldedMoves_data()
{
    // Each step: "m x,y" a move, "d x,y" a drag, "k" a key press, "w" a
    // wheel step, "|" the end of a round, "keep" and "fold" the keeping of
    // every move. Expected: one text per entry, "moves first last travel"
    // for moves and the type for the others.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("one move") << QStringList {"m 5,5"} << QStringList {"1 5,5 5,5 0"};
    QTest::newRow("moves and drags fold, travel move by move")
        << QStringList {"m 0,0", "m 3,4", "d 3,10", "m 3,10"} << QStringList {"4 0,0 3,10 11"};
    QTest::newRow("across rounds")
        << QStringList {"m 0,0", "|", "m 0,8", "|", "m 6,8"} << QStringList {"3 0,0 6,8 14"};
    QTest::newRow("runs of a round join the batch's run")
        << QStringList {"m 0,0", "m 0,3", "|", "m 4,3", "m 4,10", "|", "m 4,10"}
        << QStringList {"5 0,0 4,10 14"};
    QTest::newRow("a key or a wheel step ends the run")
        << QStringList {"m 0,0", "m 0,1", "k", "m 0,5", "w", "m 0,7", "m 0,9"}
        << QStringList {"2 0,0 0,1 1", "key", "1 0,5 0,5 0", "wheel", "2 0,7 0,9 2"};
    QTest::newRow("kept while a reader needs every move")
        << QStringList {"m 0,0", "m 0,1", "keep", "m 0,2", "m 0,3", "fold", "m 0,4", "m 0,6"}
        << QStringList {"2 0,0 0,1 1", "1 0,2 0,2 0", "1 0,3 0,3 0", "2 0,4 0,6 2"};
}

// Runs of moves cross as one entry: their count, the first and the last
// position and the pixels travelled between consecutive moves.
void TestHookRecordBatch::foldedMoves()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, entries);
    HookRecordBatch batch([] {});
    for (const QString &step : qAsConst(steps)) {
        const QStringList words = step.split(QLatin1Char(' '));
        const QString &word = words.first();
        if (word == QLatin1String("|")) {
            batch.roundEnd();
        } else if (word == QLatin1String("keep") || word == QLatin1String("fold")) {
            batch.keepEveryMove(word == QLatin1String("keep"));
        } else if (word == QLatin1String("k")) {
            batch.append(record(KeyPressed, 0));
        } else if (word == QLatin1String("w")) {
            batch.append(record(MouseWheel, 0));
        } else {
            const QStringList xy = words.at(1).split(QLatin1Char(','));
            batch.append(move(word == QLatin1String("d") ? MouseDragged : MouseMoved,
                              std::int16_t(xy.at(0).toInt()), std::int16_t(xy.at(1).toInt())));
        }
    }
    batch.flush();
    std::vector<HookRecordBatch::Entry> taken;
    batch.takePosted(taken);
    QStringList got;
    for (const HookRecordBatch::Entry &entry : taken) {
        const std::int32_t type = readLE<std::int32_t>(entry.record, Offset::Type);
        if (entry.run.moves == 0) {
            got << (type == KeyPressed ? QStringLiteral("key") : QStringLiteral("wheel"));
            continue;
        }
        const MouseEvent last = decodeMouse(entry.record);
        got << QStringLiteral("%1 %2,%3 %4,%5 %6")
                   .arg(entry.run.moves)
                   .arg(entry.run.firstX)
                   .arg(entry.run.firstY)
                   .arg(last.x)
                   .arg(last.y)
                   .arg(entry.run.travel);
    }
    QCOMPARE(got, entries);
}

QTEST_GUILESS_MAIN(TestHookRecordBatch)
#include "tst_hookrecordbatch.moc"
