// The gallery's tile size as Ctrl+wheel changes it: the steps by size, the
// smallest size, and what a Ctrl release asks of the window.
#include "gallery/gallerytilesize.h"
#include "widgets/uimetrics.h"

#include <QTest>

class TestGalleryTileSize : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void ctrlRelease_data();
    void ctrlRelease();
};

void TestGalleryTileSize::steps_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("upSize");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("after");
    const int gap = 2;
    QTest::newRow("smallest, down") << scaledPx(80) << false << false << scaledPx(80);
    QTest::newRow("smallest, up") << scaledPx(80) << true << true << scaledPx(80) + gap;
    QTest::newRow("100, one gap") << scaledPx(100) << true << true << scaledPx(100) + gap;
    QTest::newRow("above 100, two gaps")
        << scaledPx(100) + 2 << false << true << scaledPx(100) + 2 - 2 * gap;
    QTest::newRow("300, two gaps") << scaledPx(300) << true << true << scaledPx(300) + 2 * gap;
    QTest::newRow("above 300, four gaps")
        << scaledPx(300) + 2 << true << true << scaledPx(300) + 2 + 4 * gap;
}

void TestGalleryTileSize::steps()
{
    QFETCH(int, side);
    QFETCH(bool, upSize);
    QFETCH(bool, changed);
    QFETCH(int, after);
    GalleryTileSize size(side, 2);
    QCOMPARE(size.step(upSize), changed);
    QCOMPARE(size.side(), after);
    QCOMPARE(size.tileSize(), QSize(after, after));
    QCOMPARE(size.gridSize(), QSize(after + 2, after + 2));
}

// A release reloads the grid only after a press during which the size
// changed; the rendered thumbnails go when the size differs from the one
// at the window's press and is at most 180 pixels.
void TestGalleryTileSize::ctrlRelease_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("fromWindow");
    QTest::addColumn<QList<bool>>("wheel"); // up or down, one per step
    QTest::addColumn<bool>("reload");
    QTest::addColumn<bool>("dropRendered");
    QTest::newRow("no press") << 120 << false << true << QList<bool> {true} << false << false;
    QTest::newRow("press, no step") << 120 << true << true << QList<bool> {} << false << false;
    QTest::newRow("grown") << 120 << true << true << QList<bool> {true} << true << true;
    QTest::newRow("back to the start")
        << 120 << true << true << QList<bool> {true, false} << true << false;
    QTest::newRow("above 180") << 200 << true << true << QList<bool> {true} << true << false;
    // A press the input hook reports keeps the size of the last window press
    // (here: the first size).
    QTest::newRow("hook press, grown")
        << 120 << true << false << QList<bool> {true} << true << true;
}

void TestGalleryTileSize::ctrlRelease()
{
    QFETCH(int, side);
    QFETCH(bool, pressed);
    QFETCH(bool, fromWindow);
    QFETCH(QList<bool>, wheel);
    QFETCH(bool, reload);
    QFETCH(bool, dropRendered);
    GalleryTileSize size(side, 2);
    if (pressed)
        size.ctrlDown(fromWindow);
    QCOMPARE(size.isCtrlHeld(), pressed);
    for (bool up : wheel)
        QVERIFY(size.step(up));
    bool drop = !dropRendered;
    QCOMPARE(size.ctrlUp(&drop), reload);
    QCOMPARE(drop, dropRendered);
    QVERIFY(!size.isCtrlHeld());
    if (!pressed)
        return;
    // The change is taken with the release: a second one asks nothing.
    size.ctrlDown(true);
    QVERIFY(!size.ctrlUp(&drop));
    QVERIFY(!drop);
}

QTEST_MAIN(TestGalleryTileSize)
#include "tst_gallerytilesize.moc"
