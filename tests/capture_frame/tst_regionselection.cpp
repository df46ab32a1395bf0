// The capture region without a window: drags, handles, moves, the Shift
// axis and the screens it must stay on, on a made-up desktop.

#include "capture_frame/regionselection.h"

#include <QtTest>

#include <functional>

namespace {

// Two screens side by side, the right one shorter: the corner below it is
// off every screen.
RegionSelection::Desktop twoScreens()
{
    RegionSelection::Desktop d;
    d.virtualDesktop = QRect(0, 0, 1800, 800);
    d.screens = {{QRect(0, 0, 1000, 800), 1}, {QRect(1000, 0, 800, 600), 1}};
    return d;
}

using Step = std::function<bool(RegionSelection &)>;

} // namespace

Q_DECLARE_METATYPE(Step)

class TestRegionSelection : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void shiftKeepsToAnAxis();
    void newVideoRegionFallsBack();
    void screensAskedEachTime();
};

// Each row: the region before, one step (which reports whether it took)
// and the region after.
void TestRegionSelection::steps_data()
{
    QTest::addColumn<QRect>("before");
    QTest::addColumn<Step>("step");
    QTest::addColumn<bool>("took");
    QTest::addColumn<QRect>("after");
    const QRect r(100, 100, 200, 100);

    const auto drag = [](QPoint anchor, QPoint pointer, bool square) {
        return Step([=](RegionSelection &s) {
            s.setAnchor(anchor);
            return s.dragTo(pointer, square);
        });
    };
    QTest::newRow("drag right-down") << QRect() << drag({10, 10}, {50, 30}, false) << true
                                     << QRect(QPoint(10, 10), QPoint(50, 30));
    QTest::newRow("drag left-up is normalised") << QRect() << drag({50, 30}, {10, 10}, false)
                                                << true << QRect(QPoint(10, 10), QPoint(50, 30));
    QTest::newRow("drag square on the larger travel")
        << QRect() << drag({10, 10}, {50, 20}, true) << true
        << QRect(QPoint(10, 10), QPoint(50, 50));
    QTest::newRow("drag into the corner under the short screen is refused")
        << r << drag({900, 500}, {1200, 700}, false) << false << r;
    QTest::newRow("drag across both screens") << QRect() << drag({900, 100}, {1200, 500}, false)
                                              << true << QRect(QPoint(900, 100), QPoint(1200, 500));

    const auto resize = [](int handle, QPoint press, QPoint pointer) {
        return Step([=](RegionSelection &s) {
            s.press(press);
            s.setHandle(handle);
            s.setRect(s.resizedFor(pointer));
            return true;
        });
    };
    QTest::newRow("top-left handle")
        << r << resize(1, {98, 98}, {88, 78}) << true << QRect(QPoint(90, 80), r.bottomRight());
    QTest::newRow("right edge") << r << resize(6, {301, 150}, {331, 170}) << true
                                << r.adjusted(0, 0, 30, 0);
    QTest::newRow("bottom edge past the top flips and is normalised")
        << r << resize(8, {150, 201}, {150, 51}) << true
        << QRect(QPoint(100, 49), QPoint(299, 100));
    QTest::newRow("whole region") << r << resize(9, {150, 150}, {170, 140}) << true
                                  << r.translated(20, -10);

    const auto move = [](QPoint press, QVector<QPoint> steps) {
        return Step([=](RegionSelection &s) {
            s.press(press);
            s.resetTravel();
            for (const QPoint &d : steps)
                s.addTravel(d);
            return s.moveByTravel();
        });
    };
    QTest::newRow("move by the travel")
        << r << move({150, 150}, {{5, 0}, {10, 5}}) << true << r.translated(15, 5);
    QTest::newRow("move off the left edge is refused")
        << r << move({150, 150}, {{-150, 0}}) << false << r;
    QTest::newRow("move onto the second screen")
        << r << move({150, 150}, {{1000, 0}}) << true << r.translated(1000, 0);
    QTest::newRow("move below the short screen is refused")
        << r.translated(1000, 0) << move({1150, 150}, {{0, 450}}) << false << r.translated(1000, 0);

    const auto shrinkThenCheck = [](QRect shrunk, int minimum) {
        return Step([=](RegionSelection &s) {
            s.press({0, 0});
            s.setRect(shrunk);
            return s.revertIfSmallerThan(minimum);
        });
    };
    QTest::newRow("too narrow goes back to the region at the press")
        << r << shrinkThenCheck(QRect(100, 100, 10, 100), 11) << true << r;
    QTest::newRow("too low goes back")
        << r << shrinkThenCheck(QRect(100, 100, 100, 3), 11) << true << r;
    QTest::newRow("just large enough stays")
        << r << shrinkThenCheck(QRect(100, 100, 11, 11), 11) << false << QRect(100, 100, 11, 11);
}

void TestRegionSelection::steps()
{
    QFETCH(QRect, before);
    QFETCH(Step, step);
    RegionSelection s(twoScreens);
    s.setRect(before);
    QFETCH(bool, took);
    QCOMPARE(step(s), took);
    QTEST(s.rect(), "after");
}

void TestRegionSelection::shiftKeepsToAnAxis()
{
    RegionSelection s(twoScreens);
    const QRect r(100, 100, 200, 100);
    s.setRect(r);
    s.press({150, 150});
    s.setHandle(RegionSelection::kWhole);
    // Mostly sideways: the horizontal axis, the pointer's height pinned.
    QCOMPARE(s.axisPinned({170, 155}), QPoint(170, 150));
    QCOMPARE(s.axis(), 1);
    s.setRect(s.resizedFor(s.pinnedToAxis({170, 155})));
    QCOMPARE(s.rect(), r.translated(20, 0));
    // Once the region no longer meets its start grown by its travel in
    // widths, the axis stays, even when the pointer now goes mostly down.
    s.setRect(r.translated(200, 500));
    QCOMPARE(s.axisPinned({350, 650}), QPoint(350, 150));
    QCOMPARE(s.axis(), 1);
    // A new press chooses again.
    s.setRect(r);
    s.press({150, 150});
    QCOMPARE(s.axis(), 0);
    QCOMPARE(s.axisPinned({152, 190}), QPoint(150, 190));
    QCOMPARE(s.axis(), 2);
}

void TestRegionSelection::newVideoRegionFallsBack()
{
    RegionSelection s(twoScreens);
    const QRect r(100, 100, 200, 100);
    s.setRect(r);
    s.setHandle(3);
    s.startOver({500, 400});
    QCOMPARE(s.rect(), QRect(500, 400, 0, 0));
    QCOMPARE(s.handle(), 0);
    QCOMPARE(s.atPress(), r);
    s.setRect(QRect(500, 400, 5, 5));
    s.restorePrevious();
    QCOMPARE(s.rect(), r);
}

void TestRegionSelection::screensAskedEachTime()
{
    RegionSelection::Desktop desktop = twoScreens();
    RegionSelection s([&desktop] { return desktop; });
    const QRect belowShort(1100, 650, 50, 50);
    QVERIFY(s.isOutsideScreens(belowShort));
    desktop.screens[1].geometry = QRect(1000, 0, 800, 800);
    QVERIFY(!s.isOutsideScreens(belowShort));
    QVERIFY(s.isOutsideScreens(QRect(-1, 0, 10, 10)));
}

QTEST_GUILESS_MAIN(TestRegionSelection)
#include "tst_regionselection.moc"
