#include "paintfixtures.h"

#include "widgets/pixmaputils.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

using namespace PaintFixtures;

namespace {

const QColor red(Qt::red);
const QColor blue(Qt::blue);

// A red SVG picture with a view box of 24 x 12.
QString svgPath;

QPixmap halves(const QColor &left, const QColor &right)
{
    QPixmap pixmap = solid(QSize(20, 20), right);
    QPainter painter(&pixmap);
    painter.fillRect(0, 0, 10, 20, left);
    return pixmap;
}

// The darkest pixel of a region.
QColor darkest(const QImage &image, const QRect &region)
{
    QColor dark(Qt::white);
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (qGray(image.pixel(x, y)) < qGray(dark.rgb()))
                dark = image.pixelColor(x, y);
    return dark;
}

} // namespace

class TestControlPixmaps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keys_data();
    void keys();
    void iconFontGlyphSitsInsideItsMargins();
    void rotatedBugIgnoresTheColour();
    void rotation_data();
    void rotation();
    void spinnerPenAndInset_data();
    void spinnerPenAndInset();
    void trimHandle_data();
    void trimHandle();
    void arrowHalves_data();
    void arrowHalves();
    void audioBars_data();
    void audioBars();
    void svgIconFollowsTheViewBox_data();
    void svgIconFollowsTheViewBox();
    void svgMargin();
    void svgLogoOnWhiteDisc();
    void missingPicturesGiveNull();
    void invalidInputs_data();
    void invalidInputs();

private:
    QTemporaryDir m_dir;
};

void TestControlPixmaps::initTestCase()
{
    useMetrics(15);
    svgPath = m_dir.filePath(QStringLiteral("wide.svg"));
    QFile svg(svgPath);
    QVERIFY(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='24' height='12' viewBox='0 0 24 12'>"
              "<rect width='24' height='12' fill='#ff0000'/></svg>");
}

void TestControlPixmaps::keys_data()
{
    QTest::addColumn<Painter>("painter");
    QTest::addColumn<QString>("key");
    const QPixmap src = halves(red, blue);
    const QString k = QString::number(src.cacheKey());

    QTest::newRow("rotatedPixmap")
        << Painter([=] { return PixmapUtils::rotatedPixmap(src, true, false, 22.5); })
        << "rotpix|" + k + "|22.5|1";
    QTest::newRow("spinnerFrame") << Painter([] {
        return PixmapUtils::spinnerFrame(QSize(28, 28), 45, false, 1.5);
    }) << "spin|28x28|45|1.5";
    QTest::newRow("iconFontPixmap") << Painter([] {
        return PixmapUtils::iconFontPixmap(0xf005, 20, red, QMargins(1, 2, 3, 4), false, 2);
    }) << "awicon-61445|20x20|#ffff0000|2|1|2|3|4";
    QTest::newRow("rotatedIconFontPixmap keeps %5") << Painter([] {
        return PixmapUtils::rotatedIconFontPixmap('x', QSize(22, 22), warningColor, 0);
    }) << "rotatePix|x|22x22|1|%5";
    QTest::newRow("trimIcon") << Painter([] {
        return PixmapUtils::trimIcon(QSize(16, 40), true, red);
    }) << "trimicon|16x40|#ffff0000|1";
    QTest::newRow("nextPrevArrow")
        << Painter([] { return PixmapUtils::nextPrevArrow(true, false, 2, false, 1); })
        << "nextPrev|1|0|1|2";
    QTest::newRow("svgIcon") << Painter([] { return PixmapUtils::svgIcon(svgPath, QSize(12, -1)); })
                             << "icon-" + svgPath + "|12x-1|1";
    QTest::newRow("svgPixmap margin too large")
        << Painter([] { return PixmapUtils::svgPixmap(svgPath, QSize(10, 30), 20); })
        << "svgpix|" + svgPath + "|10x30|0|1";
    QTest::newRow("svgPixmap margin")
        << Painter([] { return PixmapUtils::svgPixmap(svgPath, QSize(30, 30), 6, false, 1.25); })
        << "svgpix|" + svgPath + "|30x30|6|1.25";
    QTest::newRow("svgLogoPixmap keeps %5")
        << Painter([] { return PixmapUtils::svgLogoPixmap(svgPath, QSize(40, 40)); })
        << "svglpix|" + svgPath + "|40x40|1|%5";
}

void TestControlPixmaps::keys()
{
    QFETCH(Painter, painter);
    QFETCH(QString, key);
    PaintFixtures::verifyStoredUnder(painter, key);
}

void TestControlPixmaps::iconFontGlyphSitsInsideItsMargins()
{
    // Size 20 at ratio 2 with margins 1, 2, 3, 4: a 48 x 52 canvas with the
    // 40 x 40 glyph at (2, 4).
    const QPixmap pixmap
        = PixmapUtils::iconFontPixmap(0xf0c8, 20, red, QMargins(1, 2, 3, 4), true, 2);
    QCOMPARE(pixmap.size(), QSize(48, 52));
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    const QRect ink = inkBox(pixmap.toImage());
    QVERIFY(!ink.isNull());
    QVERIFY2(QRect(2, 4, 40, 40).contains(ink),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())));
    QVERIFY(qAbs(ink.center().x() - 21) <= 2 && qAbs(ink.center().y() - 23) <= 2);
    QVERIFY(same(at(pixmap, 22, 24), red));
}

void TestControlPixmaps::rotatedBugIgnoresTheColour()
{
    const QPixmap warning = PixmapUtils::rotatedIconFontPixmap('w', QSize(22, 22), warningColor, 0);
    const QPixmap grey = PixmapUtils::rotatedIconFontPixmap('w', QSize(22, 22), Qt::gray, 90);
    QCOMPARE(grey.cacheKey(), warning.cacheKey());
    // Margins px2, px2, 1 + px2 and 1.25 + px2 around the 22-pixel glyph.
    QCOMPARE(warning.size(), QSize(22 + 2 + 3, 22 + 2 + 3));
    QColor strongest(0, 0, 0, 0);
    inkBox(warning.toImage(), [&](const QColor &c) {
        if (c.alpha() > strongest.alpha())
            strongest = c;
        return false;
    });
    QCOMPARE(strongest.rgb(), warningColor.rgb());
}

void TestControlPixmaps::rotation_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QColor>("topRight");
    QTest::addColumn<QColor>("topLeft");
    QTest::newRow("0") << 0.0 << QColor(Qt::blue) << QColor(Qt::red);
    QTest::newRow("90 clockwise") << 90.0 << QColor(Qt::red) << QColor(Qt::red);
    QTest::newRow("180") << 180.0 << QColor(Qt::red) << QColor(Qt::blue);
    QTest::newRow("-90") << -90.0 << QColor(Qt::blue) << QColor(Qt::blue);
}

void TestControlPixmaps::rotation()
{
    QFETCH(double, angle);
    QFETCH(QColor, topRight);
    QFETCH(QColor, topLeft);
    // Red left half, blue right half.
    const QPixmap turned = PixmapUtils::rotatedPixmap(halves(red, blue), false, true, angle);
    QCOMPARE(turned.size(), QSize(20, 20));
    QVERIFY(same(at(turned, 15, 3), topRight));
    QVERIFY(same(at(turned, 3, 3), topLeft));
}

void TestControlPixmaps::spinnerPenAndInset_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("edgeInked");
    // 28: pen 4 at inset 2 reaches row 0; 30: pen 30 / 7 at inset 3 leaves most of it.
    QTest::newRow("28") << 28 << true;
    QTest::newRow("30") << 30 << false;
}

void TestControlPixmaps::spinnerPenAndInset()
{
    QFETCH(int, side);
    QFETCH(bool, edgeInked);
    const QPixmap frame = PixmapUtils::spinnerFrame(QSize(side, side), 0, true);
    QCOMPARE(frame.size(), QSize(side, side));
    const int edge = at(frame, side / 2, 0).alpha();
    QVERIFY2(edgeInked ? edge > 200 : edge < 120, qPrintable(QString::number(edge)));
    QVERIFY(at(frame, side / 2, 2).alpha() > 200);
    // The 60 degree gap lies below the right-hand middle for angle 0.
    const double r = side / 2.0 - std::ceil(side / 14.0);
    const QPoint gap(int(side / 2.0 + r * 0.866), int(side / 2.0 + r * 0.5));
    QCOMPARE(at(frame, gap.x(), gap.y()).alpha(), 0);
    QCOMPARE(at(frame, side / 2, side / 2).alpha(), 0);
}

void TestControlPixmaps::trimHandle_data()
{
    QTest::addColumn<bool>("squareRight");
    QTest::newRow("square right") << true;
    QTest::newRow("square left") << false;
}

void TestControlPixmaps::trimHandle()
{
    QFETCH(bool, squareRight);
    const QPixmap handle = PixmapUtils::trimIcon(QSize(16, 40), squareRight, red, true);
    QCOMPARE(handle.size(), QSize(16, 40));
    const int squareX = squareRight ? 15 : 0;
    const int roundX = squareRight ? 0 : 15;
    QVERIFY(same(at(handle, squareX, 0), red));
    QCOMPARE(at(handle, roundX, 0).alpha(), 0);
    // The grip: 2k = 2 wide at half - k = 7, half the height, centred.
    QVERIFY(same(at(handle, 7, 20), QColor(0x30, 0x30, 0x30), 20));
    QVERIFY(same(at(handle, 7, 5), red));
}

void TestControlPixmaps::arrowHalves_data()
{
    QTest::addColumn<bool>("previousHover");
    QTest::addColumn<bool>("nextHover");
    QTest::addColumn<int>("disabledSide");
    QTest::addColumn<QColor>("previousFill");
    QTest::addColumn<QColor>("nextFill");
    QTest::addColumn<QColor>("previousText");
    QTest::addColumn<QColor>("nextText");
    const QColor disabledFill(0xf9, 0xf9, 0xf9), hoverFill(0xe0, 0xe0, 0xe0);
    const QColor text(0x65, 0x65, 0x65), disabledText(0xac, 0xac, 0xac);
    QTest::newRow("plain") << false << false << 0 << QColor(Qt::white) << QColor(Qt::white) << text
                           << text;
    QTest::newRow("previous hovered")
        << true << false << 0 << hoverFill << QColor(Qt::white) << text << text;
    QTest::newRow("disabled beats hover")
        << false << true << 2 << QColor(Qt::white) << disabledFill << text << disabledText;
    QTest::newRow("previous disabled")
        << false << false << 1 << disabledFill << QColor(Qt::white) << disabledText << text;
}

void TestControlPixmaps::arrowHalves()
{
    QFETCH(bool, previousHover);
    QFETCH(bool, nextHover);
    QFETCH(int, disabledSide);
    const QPixmap arrow
        = PixmapUtils::nextPrevArrow(previousHover, nextHover, disabledSide, true, 1);
    QCOMPARE(arrow.size(), QSize(200, 40));
    const QImage image = arrow.toImage();
    QTEST(image.pixelColor(10, 8), "previousFill");
    QTEST(image.pixelColor(110, 8), "nextFill");
    QFETCH(QColor, previousText);
    QFETCH(QColor, nextText);
    QVERIFY(same(darkest(image, QRect(20, 5, 60, 30)), previousText, 6));
    QVERIFY(same(darkest(image, QRect(120, 5, 60, 30)), nextText, 6));
    // The dark grey separator.
    QVERIFY(qGray(image.pixel(100, 20)) < 180);
}

void TestControlPixmaps::audioBars_data()
{
    QTest::addColumn<QVector<int>>("levels");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QVector<int>>("alphas"); // per bar
    QTest::addColumn<QVector<int>>("lengths"); // per bar, pixels of its first column
    QTest::newRow("six values, two played")
        << QVector<int> {0, 128, 0, 64, 0, 32} << 20 << QSize(9, 20) << QVector<int> {255, 102, 102}
        << QVector<int> {20, 10, 5};
    QTest::newRow("five values") << QVector<int> {0, 128, 0, 128, 0} << 21 << QSize(6, 22)
                                 << QVector<int> {255, 102} << QVector<int> {22, 22};
}

void TestControlPixmaps::audioBars()
{
    QFETCH(QVector<int>, levels);
    QFETCH(int, height);
    QFETCH(QVector<int>, alphas);
    QFETCH(QVector<int>, lengths);
    const QPixmap bars = PixmapUtils::audioWavePixmap(levels, QSize(100, height), blue, 2);
    QTEST(bars.size(), "size");
    const QImage image = bars.toImage();
    for (int bar = 0; bar < alphas.size(); ++bar) {
        for (const int x : {bar * px3, bar * px3 + px1}) {
            int length = 0;
            int alpha = 0;
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y).alpha() > 0) {
                    ++length;
                    alpha = image.pixelColor(x, y).alpha();
                }
            QVERIFY2(qAbs(alpha - alphas.at(bar)) <= 1, qPrintable(QString::number(alpha)));
            QVERIFY2(qAbs(length - lengths.at(bar)) <= 1, qPrintable(QString::number(length)));
        }
        QCOMPARE(image.pixelColor(bar * px3 + 2, image.height() / 2).alpha(), 0);
    }
}

void TestControlPixmaps::svgIconFollowsTheViewBox_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("height follows") << QSize(px12, -1) << 1.0 << QSize(12, 6);
    QTest::newRow("width follows") << QSize(-1, 6) << 1.0 << QSize(12, 6);
    QTest::newRow("ratio 2") << QSize(12, -1) << 2.0 << QSize(24, 12);
}

void TestControlPixmaps::svgIconFollowsTheViewBox()
{
    QFETCH(QSize, size);
    QFETCH(double, ratio);
    const QPixmap icon = PixmapUtils::svgIcon(svgPath, size, true, ratio);
    QTEST(icon.size(), "expected");
    QCOMPARE(icon.devicePixelRatio(), ratio);
    // One logical pixel at the right and the bottom stays empty.
    const QImage image = icon.toImage();
    const int lastInked = image.width() - 1 - int(ratio);
    QVERIFY(image.pixelColor(lastInked, 1).alpha() > 200);
    QCOMPARE(image.pixelColor(image.width() - 1, 1).alpha(), 0);
    QCOMPARE(image.pixelColor(1, image.height() - 1).alpha(), 0);
}

void TestControlPixmaps::svgMargin()
{
    // 20 x 20 with a margin of 4: a 16 x 16 box from 9 - 8 = 1.
    const QPixmap framed = PixmapUtils::svgPixmap(svgPath, QSize(20, 20), 4, true);
    QCOMPARE(framed.size(), QSize(20, 20));
    QCOMPARE(at(framed, 0, 10).alpha(), 0);
    QVERIFY(same(at(framed, 1, 10), red));
    QVERIFY(same(at(framed, 16, 10), red));
    QCOMPARE(at(framed, 17, 10).alpha(), 0);
    // A margin wider than the picture is ignored: the whole box, centred on
    // pixel (4, 14), so the last column and row stay clear.
    const QPixmap whole = PixmapUtils::svgPixmap(svgPath, QSize(10, 30), 20, true);
    QVERIFY(same(at(whole, 0, 0), red));
    QVERIFY(same(at(whole, 8, 28), red));
    QCOMPARE(at(whole, 9, 15).alpha(), 0);
}

void TestControlPixmaps::svgLogoOnWhiteDisc()
{
    const QPixmap logo = PixmapUtils::svgLogoPixmap(svgPath, QSize(40, 40), true);
    QCOMPARE(logo.size(), QSize(40, 40));
    QVERIFY(same(at(logo, 20, 20), red, 10));
    QVERIFY(same(at(logo, 20, 8), Qt::white, 10));
    QCOMPARE(at(logo, 0, 0).alpha(), 0);
}

void TestControlPixmaps::missingPicturesGiveNull()
{
    const QString missing = QStringLiteral(":/assets/images/no-such-picture.svg");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot read the SVG picture"));
    QVERIFY(PixmapUtils::svgIcon(missing, QSize(10, 10)).isNull());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot read the SVG picture"));
    QVERIFY(PixmapUtils::svgPixmap(missing, QSize(10, 10), 2).isNull());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot read the SVG picture"));
    QVERIFY(PixmapUtils::svgLogoPixmap(missing, QSize(10, 10)).isNull());
}

void TestControlPixmaps::invalidInputs_data()
{
    QTest::addColumn<Painter>("painter");
    QTest::newRow("glyph size 0") << Painter(
        [] { return PixmapUtils::iconFontPixmap(0xf005, 0, red); });
    QTest::newRow("glyph ratio 0") << Painter(
        [] { return PixmapUtils::iconFontPixmap(0xf005, 10, red, QMargins(), false, 0); });
    QTest::newRow("spinner empty")
        << Painter([] { return PixmapUtils::spinnerFrame(QSize(0, 0), 10); });
    QTest::newRow("arrow ratio 0")
        << Painter([] { return PixmapUtils::nextPrevArrow(false, false, 0, false, 0); });
    QTest::newRow("rotate null") << Painter(
        [] { return PixmapUtils::rotatedPixmap(QPixmap(), true, false, 10); });
    QTest::newRow("trim empty") << Painter(
        [] { return PixmapUtils::trimIcon(QSize(10, 0), true, red); });
    QTest::newRow("one level") << Painter(
        [] { return PixmapUtils::audioWavePixmap({50}, QSize(10, 10), red, 0); });
    QTest::newRow("no levels") << Painter(
        [] { return PixmapUtils::audioWavePixmap({}, QSize(10, 10), red, 0); });
    QTest::newRow("svg both sides follow")
        << Painter([] { return PixmapUtils::svgIcon(svgPath, QSize(-1, -1)); });
    QTest::newRow("svg logo empty")
        << Painter([] { return PixmapUtils::svgLogoPixmap(svgPath, QSize(0, 10)); });
}

void TestControlPixmaps::invalidInputs()
{
    QFETCH(Painter, painter);
    QVERIFY(painter().isNull());
}

QTEST_MAIN(TestControlPixmaps)
#include "tst_controlpixmaps.moc"
