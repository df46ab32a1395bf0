#include "tracking/cursorposbuffer.h"
#include "tracking/uiohookworker.h"

#include <QGuiApplication>
#include <QTest>

Q_DECLARE_METATYPE(QList<QPoint>)

namespace {

void moveTo(const QPoint &hookPos)
{
    emit UiohookWorker::instance()->mouseMoved(hookPos);
}

} // namespace

class TestCursorPosBuffer : public QObject
{
    Q_OBJECT

private slots:
    void recording_data();
    void recording();
    void bounded();
    void disarm();
};

// Each step: "start", "take", or a move to x,y. The column is what every
// "take" returned.
void TestCursorPosBuffer::recording_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<QList<QPoint>>>("taken");
    QTest::newRow("never started") << QStringList {"1,1", "take"} << QList<QList<QPoint>> {{}};
    QTest::newRow("three moves, then nothing")
        << QStringList {"start", "1,2", "3,4", "5,6", "take", "take"}
        << QList<QList<QPoint>> {{{1, 2}, {3, 4}, {5, 6}}, {}};
    QTest::newRow("a second start keeps recording")
        << QStringList {"start", "1,2", "3,4", "start", "5,6", "take"}
        << QList<QList<QPoint>> {{{1, 2}, {3, 4}, {5, 6}}};
    QTest::newRow("only while armed")
        << QStringList {"9,9", "start", "1,2", "take", "8,8", "start", "3,4", "take"}
        << QList<QList<QPoint>> {{{1, 2}}, {{3, 4}}};
}

void TestCursorPosBuffer::recording()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<QList<QPoint>>, taken);
    CursorPosBuffer buffer;
    QList<QList<QPoint>> got;
    for (const QString &step : qAsConst(steps)) {
        if (step == QLatin1String("start")) {
            buffer.start();
        } else if (step == QLatin1String("take")) {
            got << buffer.takePositions();
        } else {
            const QStringList xy = step.split(QLatin1Char(','));
            moveTo(QPoint(xy.at(0).toInt(), xy.at(1).toInt()));
        }
    }
    QCOMPARE(got, taken);
}

// A buffer that nobody takes (a capture that keeps failing) stops growing
// and keeps the newest positions.
void TestCursorPosBuffer::bounded()
{
    CursorPosBuffer buffer;
    buffer.start();
    const int moves = CursorPosBuffer::kMaxPositions + 100;
    for (int i = 0; i < moves; ++i)
        moveTo(QPoint(i, 0));
    const QList<QPoint> positions = buffer.takePositions();
    QCOMPARE(positions.size(), CursorPosBuffer::kMaxPositions);
    QCOMPARE(positions.first(), QPoint(100, 0));
    QCOMPARE(positions.last(), QPoint(moves - 1, 0));
}

void TestCursorPosBuffer::disarm()
{
    CursorPosBuffer buffer;
    buffer.start();
    moveTo(QPoint(1, 1));
    buffer.disarm();
    QVERIFY(!buffer.isArmed());
    moveTo(QPoint(2, 2));
    QVERIFY(buffer.takePositions().isEmpty());
    buffer.start();
    QVERIFY(buffer.takePositions().isEmpty());
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestCursorPosBuffer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cursorposbuffer.moc"
