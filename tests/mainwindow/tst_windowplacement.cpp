#include "mainwindow/windowplacement.h"

#include <QTest>

using namespace WindowPlacement;

// Where the window goes for the screen arrangements a desk can have: one
// screen, two side by side, a second screen that has gone.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void screenForRect_data();
    void screenForRect();
    void fitRect_data();
    void fitRect();
    void defaultRect_data();
    void defaultRect();
    void centred();
};

namespace {

const QRect kLeft(0, 0, 1920, 1080);
const QRect kRight(1920, 0, 1280, 1024);

} // namespace

void TestWindowPlacement::screenForRect_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("screens"); // 1: left only, 2: both
    QTest::addColumn<int>("expected");
    QTest::newRow("centre on left") << QRect(100, 100, 800, 600) << 2 << 0;
    QTest::newRow("centre on right") << QRect(2000, 100, 800, 600) << 2 << 1;
    QTest::newRow("centre off, top-left on right") << QRect(3000, 100, 1032, 820) << 2 << 1;
    QTest::newRow("centre off, top-right on left") << QRect(-900, 100, 1032, 820) << 2 << 0;
    QTest::newRow("only bottom-left on right") << QRect(2000, -900, 3000, 1000) << 2 << 1;
    QTest::newRow("right screen gone") << QRect(2000, 100, 800, 600) << 1 << 0;
    QTest::newRow("nowhere: primary") << QRect(5000, 5000, 800, 600) << 2 << 1;
}

void TestWindowPlacement::screenForRect()
{
    QFETCH(QRect, rect);
    QFETCH(int, screens);
    QFETCH(int, expected);
    QList<QRect> list {kLeft};
    if (screens == 2)
        list << kRight;
    // The primary screen is the last one here, so that falling back to it
    // is told apart from finding the first.
    QCOMPARE(screenIndexForRect(rect, list, list.size() - 1), expected);
}

void TestWindowPlacement::fitRect_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("expected");
    const QRect area(0, 30, 1920, 1050);
    QTest::newRow("inside stays") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
    QTest::newRow("above moves down") << QRect(100, 0, 800, 600) << QRect(100, 30, 800, 600);
    QTest::newRow("left moves right") << QRect(-50, 100, 800, 600) << QRect(0, 100, 800, 600);
    QTest::newRow("below moves up") << QRect(100, 900, 800, 600) << QRect(100, 480, 800, 600);
    QTest::newRow("right moves left") << QRect(1500, 100, 800, 600) << QRect(1120, 100, 800, 600);
    QTest::newRow("taller is clipped") << QRect(100, 0, 800, 2000) << QRect(100, 30, 800, 1050);
    QTest::newRow("wider is clipped") << QRect(-10, 100, 2500, 600) << QRect(0, 100, 1920, 600);
}

void TestWindowPlacement::fitRect()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, expected);
    QCOMPARE(fitRectToArea(rect, QRect(0, 30, 1920, 1050)), expected);
}

void TestWindowPlacement::defaultRect_data()
{
    QTest::addColumn<QRect>("given");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    const QSize size(1032, 820);
    QTest::newRow("null: centred")
        << QRect() << QRect(0, 0, 1920, 1080) << QRect(444, 130, 1032, 820);
    QTest::newRow("null: centred on an offset area")
        << QRect() << QRect(100, 50, 1200, 900) << QRect(184, 90, 1032, 820);
    QTest::newRow("given: its corner")
        << QRect(30, 40, 10, 10) << QRect(0, 0, 1920, 1080) << QRect(30, 40, 1032, 820);
}

void TestWindowPlacement::defaultRect()
{
    QFETCH(QRect, given);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    QCOMPARE(WindowPlacement::defaultRect(given, QSize(1032, 820), area), expected);
}

void TestWindowPlacement::centred()
{
    QCOMPARE(centredOn(kRight, QSize(735, 520)), QRect(1920 + 273, 252, 735, 520));
}

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
