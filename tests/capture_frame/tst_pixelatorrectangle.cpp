// Pixelated areas: block averages, the block size that grows over earlier
// areas, and the registry of areas that are gone.

#include "artefacts.h"

#include "capture_frame/drawer/pixelatorrectangle.h"
#include "capture_frame/drawer/pixelatorregistry.h"

#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

const QRect kBounds(0, 0, 400, 400);

// 20 x 12 pixels; pixel (x, y) is rgb(x, y, 7).
QImage ramp()
{
    QImage image(20, 12, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, 7));
    return image;
}

std::unique_ptr<PixelatorRectangle>
area(const QRect &r, const QImage &source = QImage(400, 400, QImage::Format_RGB32), int tag = 0)
{
    auto p = std::make_unique<PixelatorRectangle>(&kBounds, QRect(r.topLeft(), r.topLeft()), source,
                                                  tag);
    p->setEndPoint(r.bottomRight());
    return p;
}

} // namespace

class TestPixelatorRectangle : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { pixelatorRegistry::clear(); }

    void blockAverages();
    void blockSize_data();
    void blockSize();
    void coarserBlocksAreVisible();
    void destroyedAreaIsSkipped();
    void pruningByTag();
    void followsPointerAndMoves();
    void paintsClippedToBounds();
};

void TestPixelatorRectangle::blockAverages()
{
    auto p = area(QRect(QPoint(0, 0), QPoint(19, 11)), ramp());
    const QImage out = p->pixelated();
    QCOMPARE(out.size(), QSize(20, 12));
    // Each 8 x 8 block holds the integer averages of its pixels; past the
    // picture's right and bottom edges the block averages in zeros.
    struct Block
    {
        QRect cells;
        QRgb value;
    };
    const Block blocks[] = {
        {QRect(0, 0, 8, 8), qRgb(3, 3, 7)}, // 224 / 64 = 3.5 in red and green
        {QRect(8, 0, 8, 8), qRgb(11, 3, 7)}, // (8 + ... + 15) * 8 / 64 = 11.5
        {QRect(16, 0, 4, 8), qRgb(8, 1, 3)}, // x 16..19 then 4 zero columns
        {QRect(0, 8, 8, 4), qRgb(1, 4, 3)}, // rows 8..11 then 4 zero rows
        {QRect(8, 8, 8, 4), qRgb(5, 4, 3)},
        {QRect(16, 8, 4, 4), qRgb(4, 2, 1)}, // zeros to the right and below
    };
    for (const Block &b : blocks)
        for (int y = b.cells.top(); y <= b.cells.bottom(); ++y)
            for (int x = b.cells.left(); x <= b.cells.right(); ++x)
                QVERIFY2(out.pixel(x, y) == (b.value | 0xff000000u),
                         qPrintable(QStringLiteral("pixel %1,%2 is %3")
                                        .arg(x)
                                        .arg(y)
                                        .arg(out.pixel(x, y), 8, 16)));
}

void TestPixelatorRectangle::blockSize_data()
{
    QTest::addColumn<QVector<QRect>>("earlier");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("block");
    const QRect a(0, 0, 100, 100);
    const QRect b(100, 0, 100, 100);
    QTest::newRow("alone") << QVector<QRect> {} << QRect(0, 0, 50, 50) << 8;
    QTest::newRow("over half of one") << QVector<QRect> {a} << QRect(0, 0, 100, 50) << 16;
    QTest::newRow("over 31 % of one") << QVector<QRect> {a} << QRect(0, 0, 31, 100) << 16;
    QTest::newRow("over exactly 30 % of one") << QVector<QRect> {a} << QRect(0, 0, 30, 100) << 8;
    QTest::newRow("over two") << QVector<QRect> {a, b} << QRect(50, 0, 100, 100) << 24;
    QTest::newRow("over a tenth of one") << QVector<QRect> {a} << QRect(0, 0, 10, 100) << 8;
    QTest::newRow("over a tenth of two") << QVector<QRect> {a, b} << QRect(90, 0, 20, 100) << 16;
    QTest::newRow("over 1 % counts for nothing")
        << QVector<QRect> {a} << QRect(99, 0, 10, 100) << 8;
    QTest::newRow("one strong, one weak") << QVector<QRect> {a, b} << QRect(0, 0, 110, 100) << 16;
    QTest::newRow("apart") << QVector<QRect> {a} << QRect(200, 200, 50, 50) << 8;
}

void TestPixelatorRectangle::blockSize()
{
    QFETCH(QVector<QRect>, earlier);
    QFETCH(QRect, area);
    QFETCH(int, block);
    std::vector<std::unique_ptr<PixelatorRectangle>> kept;
    for (const QRect &r : earlier)
        kept.push_back(::area(r));
    const auto p = ::area(area);
    QCOMPARE(p->blockSize(), block);
}

void TestPixelatorRectangle::coarserBlocksAreVisible()
{
    QImage noise(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noise.setPixel(x, y,
                           qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y) % 256));
    const auto first = area(QRect(0, 0, 64, 64), noise);
    const auto second = area(QRect(0, 0, 64, 64), noise);
    QCOMPARE(second->blockSize(), 16);
    const QImage out = second->pixelated();
    // Uniform over 16 x 16, and differing from one 16-block to the next.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            QCOMPARE(out.pixel(x, y), out.pixel(0, 0));
    QVERIFY(out.pixel(16, 0) != out.pixel(0, 0));
}

void TestPixelatorRectangle::destroyedAreaIsSkipped()
{
    auto gone = area(QRect(0, 0, 100, 100));
    QCOMPARE(pixelatorRegistry::entries().size(), 1);
    gone.reset();
    // A discarded undo command destroys its area: the registry must not
    // read through the dead entry (ASan checks the read).
    QCOMPARE(pixelatorRegistry::entries().size(), 0);
    const auto p = area(QRect(0, 0, 100, 100));
    QCOMPARE(p->blockSize(), 8);
}

void TestPixelatorRectangle::pruningByTag()
{
    const auto a = area(QRect(0, 0, 100, 100), QImage(400, 400, QImage::Format_RGB32), 3);
    const auto b = area(QRect(0, 0, 100, 100), QImage(400, 400, QImage::Format_RGB32), 4);
    pixelatorRegistry::removeTag(4);
    QCOMPARE(pixelatorRegistry::entries().size(), 1);
    QCOMPARE(pixelatorRegistry::entries().first().tag, 3);
    // Still alive but out of the registry: its destructor finds nothing.
    const auto c = area(QRect(0, 0, 100, 100));
    QCOMPARE(c->blockSize(), 16);
}

void TestPixelatorRectangle::followsPointerAndMoves()
{
    PixelatorRectangle p(&kBounds, QRect(50, 50, 1, 1), ramp(), 0);
    QVERIFY(p.pixelated().isNull());
    p.setEndPoint(QPoint(10, 20));
    QCOMPARE(p.rect(), QRect(QPoint(10, 20), QPoint(50, 50)));
    QCOMPARE(p.boundingRect(), QRect(QPoint(10, 20), QPoint(50, 50)));
    QCOMPARE(p.pixelated().size(), QSize(41, 31));
    QSignalSpy changed(&p, &ColoredRectangle::changed);
    p.moveBy(-10, -20);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(p.rect(), QRect(QPoint(0, 0), QPoint(40, 30)));
    // Moved over the picture: recomputed from where it lies now.
    QCOMPARE(p.pixelated().pixel(0, 0), qRgb(3, 3, 7));
}

void TestPixelatorRectangle::paintsClippedToBounds()
{
    QImage source(100, 100, QImage::Format_RGB32);
    source.fill(qRgb(200, 40, 40));
    const QRect bounds(20, 20, 40, 40);
    PixelatorRectangle p(&bounds, QRect(0, 0, 1, 1), source, 0);
    p.setEndPoint(QPoint(79, 79));
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        p.paint(&painter);
    }
    QVERIFY(canvas.save(artefactPath("tst_pixelatorrectangle", "clipped.png")));
    QCOMPARE(canvas.pixel(30, 30), qRgb(200, 40, 40));
    QCOMPARE(canvas.pixel(10, 10), qRgb(0, 0, 0));
    QCOMPARE(canvas.pixel(70, 70), qRgb(0, 0, 0));
}

QTEST_MAIN(TestPixelatorRectangle)
#include "tst_pixelatorrectangle.moc"
