// Where the capture controls go: the work-area correction of a screen's
// available geometry and the strip of a region the recording bar spans.

#include "capture_frame/controlsplacement.h"

#include <QtTest>

using namespace ControlsPlacement;

Q_DECLARE_METATYPE(QVector<ControlsPlacement::Screen>)

class TestControlsPlacement : public QObject
{
    Q_OBJECT

private slots:
    void workArea_data();
    void workArea();
    void recordArea_data();
    void recordArea();
};

void TestControlsPlacement::workArea_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("position");
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("top panel, top right") << 30 << 1050 << 1 << QRect(0, 30, 1920, 1050);
    QTest::newRow("top panel, top left") << 30 << 1050 << 0 << QRect(0, 30, 1920, 1050);
    QTest::newRow("top panel, bottom right") << 30 << 1050 << 3 << screen;
    QTest::newRow("bottom panel, bottom right") << 0 << 1040 << 3 << QRect(0, 0, 1920, 1040);
    QTest::newRow("bottom panel, bottom left") << 0 << 1040 << 2 << QRect(0, 0, 1920, 1040);
    QTest::newRow("bottom panel, top right") << 0 << 1040 << 1 << screen;
    QTest::newRow("taller than the screen") << 0 << 1200 << 3 << screen;
    QTest::newRow("no height") << 0 << 0 << 3 << screen;
    QTest::newRow("another position") << 30 << 1050 << 7 << screen;
}

void TestControlsPlacement::workArea()
{
    QFETCH(int, y);
    QFETCH(int, height);
    QFETCH(int, position);
    QFETCH(QRect, expected);
    QCOMPARE(adjustedAvailable(QRect(0, 0, 1920, 1080), WorkArea {y, height}, position), expected);
}

void TestControlsPlacement::recordArea_data()
{
    QTest::addColumn<QVector<Screen>>("screens");
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("inside");
    const Screen left {QRect(0, 0, 800, 600), QRect(0, 0, 800, 600)};
    const Screen right {QRect(800, 0, 800, 600), QRect(800, 0, 800, 600)};
    const Screen shortRight {QRect(800, 0, 800, 400), QRect(800, 0, 800, 400)};
    // One screen: the region lifted by one pixel's metric (1 here).
    QTest::newRow("one screen") << QVector<Screen> {left} << QRect(100, 100, 200, 150)
                                << QRect(100, 100, 200, 150) << false;
    QTest::newRow("one screen, near the bottom")
        << QVector<Screen> {left} << QRect(100, 400, 200, 170) << QRect(100, 400, 200, 170) << true;
    QTest::newRow("on the right screen")
        << QVector<Screen> {left, right} << QRect(900, 100, 200, 150) << QRect(900, 100, 200, 150)
        << false;
    QTest::newRow("across equal bottoms")
        << QVector<Screen> {left, right} << QRect(QPoint(700, 100), QPoint(900, 300))
        << QRect(QPoint(700, 100), QPoint(900, 300)) << false;
    QTest::newRow("across different bottoms")
        << QVector<Screen> {left, shortRight} << QRect(QPoint(700, 100), QPoint(900, 450))
        << QRect(QPoint(700, 100), QPoint(900, 398)) << true;
    // Below the shorter screen there is no screen at the region's right
    // end: the bar takes the left screen's piece only.
    QTest::newRow("across different bottoms, ending off the short one")
        << QVector<Screen> {left, shortRight} << QRect(QPoint(700, 450), QPoint(900, 500))
        << QRect(QPoint(700, 450), QPoint(799, 500)) << false;
}

void TestControlsPlacement::recordArea()
{
    QFETCH(QVector<Screen>, screens);
    QFETCH(QRect, selection);
    QFETCH(QRect, area);
    QFETCH(bool, inside);
    QRect desktop;
    for (const Screen &screen : screens)
        desktop |= screen.geometry;
    const RecordArea got
        = recordControlsArea(selection, desktop.topLeft(), desktop.size(), screens, 50, 1);
    QCOMPARE(got.area, area);
    QCOMPARE(got.inside, inside);
}

QTEST_APPLESS_MAIN(TestControlsPlacement)
#include "tst_controlsplacement.moc"
