#include "paintfixtures.h"

#include "widgets/pixmaputils.h"

using namespace PaintFixtures;

namespace {

const QColor red(Qt::red);
const QColor blue(Qt::blue);
const QColor checker(0xdf, 0xdf, 0xdf);

} // namespace

class TestRoundedPixmaps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void boundedSize_data();
    void boundedSize();
    void cornersPath_data();
    void cornersPath();
    void keys_data();
    void keys();
    void avatarLayout();
    void avatarCheckerboardShowsThroughTransparency();
    void avatarCornersAreNotInTheKey();
    void avatarAtRatioTwo();
    void hoverZoomCropsAndOutlines_data();
    void hoverZoomCropsAndOutlines();
    void cutOffCorners();
    void videoOverlays();
    void invalidInputs_data();
    void invalidInputs();
};

void TestRoundedPixmaps::initTestCase()
{
    useMetrics(15);
}

void TestRoundedPixmaps::boundedSize_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("nominal");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QSize>("inner");
    QTest::newRow("scaled then fitted")
        << 125 << QSize(400, 300) << QSize(300, 225) << QSize(300, 225);
    QTest::newRow("small stays small") << 100 << QSize(20, 10) << QSize(100, 100) << QSize(20, 10);
    QTest::newRow("tall") << 100 << QSize(100, 600) << QSize(100, 300) << QSize(50, 300);
    QTest::newRow("wide and low") << 100 << QSize(900, 30) << QSize(300, 100) << QSize(300, 10);
    QTest::newRow("empty") << 100 << QSize(0, 0) << QSize(100, 100) << QSize(0, 0);
}

void TestRoundedPixmaps::boundedSize()
{
    QFETCH(int, scale);
    QFETCH(QSize, nominal);
    useMetrics(15, scale);
    QSize outer;
    QTEST(PixmapUtils::boundedSize(outer, nominal, QSize(100, 100), QSize(300, 300)), "inner");
    QTEST(outer, "outer");
    useMetrics(15);
}

void TestRoundedPixmaps::cornersPath_data()
{
    QTest::addColumn<int>("corners");
    QTest::addColumn<QVector<bool>>("square"); // top-left, top-right, bottom-left, bottom-right
    QTest::newRow("none: plain rectangle") << 0 << QVector<bool> {true, true, true, true};
    QTest::newRow("all") << 15 << QVector<bool> {false, false, false, false};
    QTest::newRow("top only") << (1 | 2) << QVector<bool> {false, false, true, true};
    QTest::newRow("bottom right") << 8 << QVector<bool> {true, true, true, false};
}

void TestRoundedPixmaps::cornersPath()
{
    QFETCH(int, corners);
    QFETCH(QVector<bool>, square);
    const QPainterPath path = PixmapUtils::roundedCornersPath(QRect(0, 0, 40, 30), 8, corners);
    const QVector<QPointF> points {{0.5, 0.5}, {39.5, 0.5}, {0.5, 29.5}, {39.5, 29.5}};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(path.contains(points.at(i)) == square.at(i), qPrintable(QString::number(i)));
    QVERIFY(path.contains(QPointF(20, 15)));
    QCOMPARE(path.boundingRect(), QRectF(0, 0, 40, 30));
}

void TestRoundedPixmaps::keys_data()
{
    QTest::addColumn<Painter>("painter");
    QTest::addColumn<QString>("key");
    const QPixmap src = solid(QSize(50, 40), red);
    const QString k = QString::number(src.cacheKey());
    const QColor fill(0x12, 0x34, 0x56);

    QTest::newRow("roundedCornersPixmap") << Painter([=] {
        return PixmapUtils::roundedCornersPixmap(src, QSize(30, 20), 4, fill, false, 1.25);
    }) << "rcpix|" + k + "|30x20|1.25|4|#ff123456";
    QTest::newRow("roundedCornersPixmap, aliased") << Painter([=] {
        return PixmapUtils::roundedCornersPixmap(src, QSize(30, 20), 4, fill, false, 1.25, false);
    }) << "rcpix|" + k + "|30x20|1.25|4|#ff123456|aliased";
    QTest::newRow("roundedRectPixmap") << Painter([=] {
        return PixmapUtils::roundedRectPixmap(src, QSize(30, 20), 3, true, fill);
    }) << "rcrpix|" + k + "|30x20|1|3|#ff123456|1";
    QTest::newRow("roundedRectPixmapNoMargin") << Painter([=] {
        return PixmapUtils::roundedRectPixmapNoMargin(src, QSize(30, 20), 3, false, fill);
    }) << "rcrpixnm|" + k + "|30x20|1|3|#ff123456|0";
    QTest::newRow("videoThumbnailPixmap") << Painter([=] {
        return PixmapUtils::videoThumbnailPixmap(src, QSize(30, 20), 3, false, true, 2, fill);
    }) << "rcrpixt|" + k + "|30x20|2|3|#ff123456|0|1";
    QTest::newRow("avatarPixmap") << Painter([=] {
        return PixmapUtils::avatarPixmap(src, QSize(10, 10), QSize(80, 60), 5, 15, 1, fill);
    }) << "rcpoc|" + k + "|10x10|80x60|1|5|#ff123456";
}

void TestRoundedPixmaps::keys()
{
    QFETCH(Painter, painter);
    QFETCH(QString, key);
    PaintFixtures::verifyStoredUnder(painter, key);
}

void TestRoundedPixmaps::avatarLayout()
{
    // A 60 x 20 picture between 100 x 100 and 300 x 300: a box of 100 x 100
    // less px2 in width, the picture centred in it on the background.
    const QPixmap avatar = PixmapUtils::avatarPixmap(solid(QSize(60, 20), red), QSize(100, 100),
                                                     QSize(300, 300), 0, 0, 1, blue, true);
    QCOMPARE(avatar.size(), QSize(98, 100));
    QCOMPARE(avatar.devicePixelRatio(), 1.0);
    // Frame 0..97: the picture starts at 48 - 29 = 19 and 49 - 9 = 40.
    QVERIFY(same(at(avatar, 19, 40), red));
    QVERIFY(same(at(avatar, 78, 59), red));
    QVERIFY(same(at(avatar, 18, 40), blue));
    QVERIFY(same(at(avatar, 19, 39), blue));
    QVERIFY(same(at(avatar, 79, 59), blue));
    QVERIFY(same(at(avatar, 0, 0), blue));
}

void TestRoundedPixmaps::avatarCheckerboardShowsThroughTransparency()
{
    const QPixmap clear = solid(QSize(120, 120), Qt::transparent);
    const QPixmap avatar
        = PixmapUtils::avatarPixmap(clear, QSize(100, 100), QSize(300, 300), 0, 0, 1, blue, true);
    // The tile repeats every 12 pixels from the canvas origin, grey at (0, 0)
    // and (6, 6) of each period.
    QVERIFY(same(at(avatar, 1, 1), checker));
    QVERIFY(same(at(avatar, 7, 1), Qt::white));
    QVERIFY(same(at(avatar, 7, 7), checker));
    QVERIFY(same(at(avatar, 13, 13), checker));
}

void TestRoundedPixmaps::avatarCornersAreNotInTheKey()
{
    const QPixmap src = solid(QSize(40, 40), red);
    const QPixmap all
        = PixmapUtils::avatarPixmap(src, QSize(40, 40), QSize(200, 200), 10, 15, 1, blue);
    const QPixmap none
        = PixmapUtils::avatarPixmap(src, QSize(40, 40), QSize(200, 200), 10, 0, 1, blue);
    QCOMPARE(none.cacheKey(), all.cacheKey());
    QCOMPARE(at(all, 0, 0).alpha(), 0);
    // Drawn for another source, the plain rectangle fills its corner.
    const QPixmap fresh = PixmapUtils::avatarPixmap(solid(QSize(40, 40), red), QSize(40, 40),
                                                    QSize(200, 200), 10, 0, 1, blue, true);
    QVERIFY(same(at(fresh, 0, 0), red));
}

void TestRoundedPixmaps::avatarAtRatioTwo()
{
    const QPixmap avatar
        = PixmapUtils::avatarPixmap(solid(QSize(100, 100), Qt::transparent), QSize(100, 100),
                                    QSize(300, 300), 0, 0, 2, blue, true);
    QCOMPARE(avatar.size(), QSize(200 - px2, 200));
    QCOMPARE(avatar.devicePixelRatio(), 2.0);
    // The checker squares stay px6 logical pixels wide: 12 device pixels.
    const QImage image = avatar.toImage();
    const int y = 3;
    int run = 0;
    for (int x = 0; x < image.width() && same(image.pixelColor(x, y), checker); ++x)
        ++run;
    QCOMPARE(run, 2 * px6);
}

void TestRoundedPixmaps::hoverZoomCropsAndOutlines_data()
{
    QTest::addColumn<bool>("hover");
    QTest::newRow("normal") << false;
    QTest::newRow("hover") << true;
}

void TestRoundedPixmaps::hoverZoomCropsAndOutlines()
{
    QFETCH(bool, hover);
    // A 60-pixel square with a 5-pixel blue border in a 50-pixel box: the
    // hover zoom scales it to 60 and crops exactly the border.
    const QPixmap src = framed(60, 5, red, blue);
    const QPixmap pixmap
        = PixmapUtils::roundedRectPixmapNoMargin(src, QSize(50, 50), 0, hover, Qt::white, 1, true);
    QCOMPARE(pixmap.size(), QSize(50, 50));
    if (hover) {
        QVERIFY(same(at(pixmap, 25, 0), accentColor, 10));
        QVERIFY(same(at(pixmap, 25, 3), red));
        QVERIFY(same(at(pixmap, 3, 25), red));
    } else {
        QVERIFY(same(at(pixmap, 25, 0), blue));
        QVERIFY(same(at(pixmap, 25, 3), blue));
        QVERIFY(same(at(pixmap, 25, 5), red));
    }
}

void TestRoundedPixmaps::cutOffCorners()
{
    const QPixmap src = solid(QSize(40, 40), red);
    const QColor background(0x20, 0x80, 0x20);
    const QPixmap withBackground
        = PixmapUtils::roundedCornersPixmap(src, QSize(40, 40), 10, background, true);
    QVERIFY(same(at(withBackground, 0, 0), background));
    QVERIFY(same(at(withBackground, 20, 20), red));
    // On transparent, antialiased corners fade out; aliased ones are cut:
    // every pixel is the picture or nothing.
    const auto partlyCovered = [](const QPixmap &pixmap) {
        const QImage image = pixmap.toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = image.pixelColor(x, y).alpha();
                count += alpha != 0 && alpha != 255 ? 1 : 0;
            }
        }
        return count;
    };
    const QPixmap smooth
        = PixmapUtils::roundedCornersPixmap(src, QSize(40, 40), 10, Qt::transparent, true);
    const QPixmap cut = PixmapUtils::roundedCornersPixmap(src, QSize(40, 40), 10, Qt::transparent,
                                                          true, 1, false);
    QVERIFY(partlyCovered(smooth) > 0);
    QCOMPARE(partlyCovered(cut), 0);
    QCOMPARE(at(cut, 0, 0).alpha(), 0);
    QVERIFY(same(at(cut, 20, 20), red));
    QVERIFY(same(at(cut, 0, 20), red));
    const QPixmap transparent = PixmapUtils::roundedRectPixmapNoMargin(src, QSize(40, 40), 10,
                                                                       false, background, 1, true);
    QCOMPARE(at(transparent, 0, 0).alpha(), 0);
    QVERIFY(same(at(transparent, 20, 20), red));
    // Fitted inside: a wide source leaves bands of the fill colour.
    const QPixmap fitted = PixmapUtils::roundedRectPixmap(solid(QSize(80, 40), red), QSize(40, 40),
                                                          0, false, background, 1, true);
    QVERIFY(same(at(fitted, 20, 2), background));
    QVERIFY(same(at(fitted, 20, 20), red));
}

void TestRoundedPixmaps::videoOverlays()
{
    const QPixmap src = solid(QSize(80, 80), red);
    const QPixmap play
        = PixmapUtils::videoThumbnailPixmap(src, QSize(80, 80), 0, false, true, 1, Qt::black, true);
    const QPixmap frame = PixmapUtils::videoThumbnailPixmap(src, QSize(80, 80), 0, false, false, 1,
                                                            Qt::black, true);
    // The play icon (a white triangle on a dark disc) covers the middle
    // quarter; the film frame darkens the top and bottom strips.
    QVERIFY(same(at(play, 41, 40), Qt::white, 40));
    QVERIFY(same(at(play, 10, 40), red));
    QVERIFY(same(at(frame, 40, 40), red));
    QVERIFY(at(frame, 1, 1).red() < 100);
}

void TestRoundedPixmaps::invalidInputs_data()
{
    QTest::addColumn<Painter>("painter");
    const QPixmap src = solid(QSize(10, 10), red);
    QTest::newRow("null source") << Painter(
        [] { return PixmapUtils::roundedCornersPixmap(QPixmap(), QSize(10, 10), 2, Qt::white); });
    QTest::newRow("zero size") << Painter([=] {
        return PixmapUtils::roundedRectPixmapNoMargin(src, QSize(0, 10), 2, true, Qt::white);
    });
    QTest::newRow("ratio 0") << Painter(
        [=] { return PixmapUtils::roundedRectPixmap(src, QSize(10, 10), 2, false, Qt::white, 0); });
    QTest::newRow("avatar ratio 0") << Painter([=] {
        return PixmapUtils::avatarPixmap(src, QSize(10, 10), QSize(20, 20), 2, 15, 0, Qt::white);
    });
    QTest::newRow("avatar without room") << Painter([=] {
        return PixmapUtils::avatarPixmap(src, QSize(0, 0), QSize(0, 0), 2, 15, 1, Qt::white);
    });
}

void TestRoundedPixmaps::invalidInputs()
{
    QFETCH(Painter, painter);
    QVERIFY(painter().isNull());
}

QTEST_MAIN(TestRoundedPixmaps)
#include "tst_roundedpixmaps.moc"
