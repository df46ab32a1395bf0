// The region rules that need no window, as tables.

#include "capture_frame/selectiongeometry.h"

#include <QtTest>

using namespace SelectionGeometry;

Q_DECLARE_METATYPE(QVector<SelectionGeometry::Screen>)

class TestSelectionGeometry : public QObject
{
    Q_OBJECT

private slots:
    void outsideScreens_data();
    void outsideScreens();
    void dragRegion_data();
    void dragRegion();
    void resized_data();
    void resized();
    void edgeHandles();
    void divisibleByTwo_data();
    void divisibleByTwo();
    void devicePixels();
};

void TestSelectionGeometry::outsideScreens_data()
{
    QTest::addColumn<QVector<Screen>>("screens");
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("outside");
    const QVector<Screen> one = {{QRect(0, 0, 1920, 1080), 1}};
    const QVector<Screen> sideBySide
        = {{QRect(0, 0, 1920, 1080), 1}, {QRect(1920, 0, 1280, 1024), 1}};
    const QVector<Screen> overlapping
        = {{QRect(0, 0, 1920, 1080), 1}, {QRect(1800, 0, 1280, 1024), 1}};
    const QVector<Screen> gap = {{QRect(0, 0, 1000, 800), 1}, {QRect(1100, 0, 1000, 800), 1}};
    const QRect oneDesk(0, 0, 1920, 1080);
    const QRect sideDesk(0, 0, 3200, 1080);
    QTest::newRow("one screen, inside") << one << oneDesk << QRect(10, 10, 300, 200) << false;
    QTest::newRow("one screen, past the right")
        << one << oneDesk << QRect(1800, 10, 200, 200) << true;
    QTest::newRow("one screen, the whole screen")
        << one << oneDesk << QRect(0, 0, 1920, 1080) << false;
    QTest::newRow("side by side, corners on both")
        << sideBySide << sideDesk << QRect(1800, 100, 400, 300) << false;
    QTest::newRow("side by side, below the smaller screen")
        << sideBySide << sideDesk << QRect(1800, 900, 400, 150) << true;
    QTest::newRow("overlap: a corner counts twice")
        << overlapping << QRect(0, 0, 3080, 1080) << QRect(1850, 100, 400, 300) << true;
    QTest::newRow("overlap: clear of the overlap")
        << overlapping << QRect(0, 0, 3080, 1080) << QRect(100, 100, 400, 300) << false;
    // Only corners count: four on the screens are enough, even across a gap.
    QTest::newRow("gap: corners on both screens")
        << gap << QRect(0, 0, 2100, 800) << QRect(900, 100, 400, 300) << false;
    QTest::newRow("gap: corners in the gap")
        << gap << QRect(0, 0, 2100, 800) << QRect(950, 100, 100, 300) << true;
    QTest::newRow("gap: in one screen")
        << gap << QRect(0, 0, 2100, 800) << QRect(1200, 100, 400, 300) << false;
    QTest::newRow("device pixel ratio widens a screen")
        << QVector<Screen> {{QRect(0, 0, 1000, 800), 2}, {QRect(1000, 0, 1000, 800), 1}}
        << QRect(0, 0, 2000, 800) << QRect(900, 100, 400, 300) << true;
}

void TestSelectionGeometry::outsideScreens()
{
    QFETCH(QVector<Screen>, screens);
    QFETCH(QRect, desktop);
    QFETCH(QRect, region);
    QFETCH(bool, outside);
    QCOMPARE(isOutsideScreens(region, desktop, screens), outside);
}

void TestSelectionGeometry::dragRegion_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<bool>("square");
    QTest::addColumn<QRect>("region");
    const QPoint a(100, 100);
    QTest::newRow("down-right") << QPoint(150, 130) << false
                                << QRect(QPoint(100, 100), QPoint(150, 130));
    QTest::newRow("up-left") << QPoint(40, 60) << false << QRect(QPoint(40, 60), QPoint(100, 100));
    QTest::newRow("on the anchor column") << QPoint(100, 160) << false << QRect(100, 100, 1, 61);
    QTest::newRow("square on the anchor column goes left")
        << QPoint(100, 160) << true << QRect(QPoint(40, 100), QPoint(100, 160));
    QTest::newRow("square on the anchor row goes up")
        << QPoint(170, 100) << true << QRect(QPoint(100, 30), QPoint(170, 100));
    QTest::newRow("square on the larger travel")
        << QPoint(130, 180) << true << QRect(QPoint(100, 100), QPoint(180, 180));
}

void TestSelectionGeometry::dragRegion()
{
    QFETCH(QPoint, pointer);
    QFETCH(bool, square);
    QFETCH(QRect, region);
    QCOMPARE(SelectionGeometry::dragRegion(QPoint(100, 100), pointer, square), region);
}

void TestSelectionGeometry::resized_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QRect>("result");
    const QPoint press(200, 200);
    QTest::newRow("none") << 0 << QPoint(230, 240) << QRect(100, 100, 200, 100);
    QTest::newRow("top-left") << 1 << QPoint(190, 180) << QRect(QPoint(90, 80), QPoint(299, 199));
    QTest::newRow("bottom-right") << 4 << QPoint(230, 240)
                                  << QRect(QPoint(100, 100), QPoint(329, 239));
    QTest::newRow("left past the right edge")
        << 5 << QPoint(450, 200) << QRect(QPoint(299, 100), QPoint(350, 199)).normalized();
    QTest::newRow("bottom") << 8 << QPoint(0, 230) << QRect(QPoint(100, 100), QPoint(299, 229));
    QTest::newRow("move") << 9 << QPoint(150, 250) << QRect(50, 150, 200, 100);
}

void TestSelectionGeometry::resized()
{
    QFETCH(int, handle);
    QFETCH(QPoint, pointer);
    QFETCH(QRect, result);
    QCOMPARE(resizedSelection(QRect(100, 100, 200, 100), handle, QPoint(200, 200), pointer),
             result);
}

void TestSelectionGeometry::edgeHandles()
{
    const QRect o(QPoint(98, 98), QPoint(302, 202));
    const int s = 9;
    // Corners and edge middles, in the order 1 to 8, then nothing inside.
    const QVector<QPair<QPoint, int>> cases
        = {{{98, 98}, 1},   {{302, 98}, 2},  {{98, 202}, 3}, {{302, 202}, 4},
           {{98, 150}, 5},  {{302, 150}, 6}, {{200, 98}, 7}, {{200, 202}, 8},
           {{200, 150}, 0}, {{94, 94}, 1},   {{93, 93}, 0}};
    for (const auto &c : cases)
        QCOMPARE(edgeHandleAt(o, c.first, s), c.second);
}

void TestSelectionGeometry::divisibleByTwo_data()
{
    QTest::addColumn<double>("dpr");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QSize>("size");
    const QRect odd(10, 20, 101, 75);
    const QRect display(0, 0, 1920, 1080);
    QTest::newRow("ratio 1") << 1.0 << odd << QRect() << QSize(102, 76);
    QTest::newRow("ratio 1.5") << 1.5 << odd << QRect() << QSize(101, 76);
    QTest::newRow("ratio 2") << 2.0 << odd << QRect() << QSize(101, 75);
    QTest::newRow("room on the display") << 1.0 << odd << display << QSize(102, 76);
    // Sides that end on the display's last column or row shrink instead.
    QTest::newRow("right edge") << 1.0 << QRect(1819, 20, 101, 75) << display << QSize(100, 76);
    QTest::newRow("bottom edge") << 1.0 << QRect(10, 1005, 101, 75) << display << QSize(102, 74);
    QTest::newRow("corner") << 1.0 << QRect(1819, 1005, 101, 75) << display << QSize(100, 74);
    // 76 x 1.5 would pass the edge; 74 rounds odd, 73 rounds to 110.
    QTest::newRow("corner, ratio 1.5")
        << 1.5 << QRect(1179, 645, 101, 75) << QRect(0, 0, 1280, 720) << QSize(101, 73);
    // One pixel short of the edge: growing still fits.
    QTest::newRow("one pixel of room")
        << 1.0 << QRect(1818, 1004, 101, 75) << display << QSize(102, 76);
    // A region already past the display is not the function's to mend.
    QTest::newRow("past the display")
        << 1.0 << QRect(1700, 900, 401, 301) << display << QSize(402, 302);
}

void TestSelectionGeometry::divisibleByTwo()
{
    QFETCH(double, dpr);
    QFETCH(QRect, region);
    QFETCH(QRect, bounds);
    QFETCH(QSize, size);
    const QRect r = makeDivisibleByTwoAfterDpr(region, dpr, bounds);
    QCOMPARE(r.size(), size);
    QCOMPARE(r.topLeft(), region.topLeft());
    QCOMPARE(qRound(r.width() * dpr) % 2, 0);
    QCOMPARE(qRound(r.height() * dpr) % 2, 0);
    if (bounds.contains(region))
        QVERIFY(bounds.contains(r));
}

void TestSelectionGeometry::devicePixels()
{
    QCOMPARE(toDevicePixels(QRect(10, 21, 101, 75), 1.5), QRect(15, 32, 152, 113));
    QCOMPARE(toDevicePixels(QRect(10, 20, 100, 50), 1), QRect(10, 20, 100, 50));
}

QTEST_MAIN(TestSelectionGeometry)
#include "tst_selectiongeometry.moc"
