#include "core/globals.h"
#include "platform/iconfont/iconfontkit.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

constexpr int starGlyph = 0xf005;

// The icon painted on a transparent square of side pixels.
QImage render(const QIcon &icon, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    return image;
}

// The bounding box of pixels with some ink, and the colour of the most opaque one.
QRect inkBox(const QImage &image, QColor *strongest = nullptr)
{
    QRect box;
    int alpha = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            box = box.united(QRect(x, y, 1, 1));
            if (c.alpha() > alpha && strongest) {
                alpha = c.alpha();
                *strongest = c;
            }
        }
    }
    return box;
}

} // namespace

class TestIconFontKit : public QObject
{
    Q_OBJECT

private slots:
    void loadsTheResourceFont();
    void missingFontIsLoggedAndPaintsNothing();
    void iconColour_data();
    void iconColour();
    void glyphIsCentred();
    void fontAtPixelSize();
    void hubKeepsOneKit();
};

void TestIconFontKit::loadsTheResourceFont()
{
    IconFontKit kit;
    QVERIFY(kit.fontName().isEmpty());
    QVERIFY(kit.initFontAwesome());
    QCOMPARE(kit.fontName(), QStringLiteral("FontAwesome"));
}

void TestIconFontKit::missingFontIsLoggedAndPaintsNothing()
{
    IconFontKit kit;
    QTest::ignoreMessage(QtWarningMsg, "Font awesome font could not be loaded!");
    QVERIFY(!kit.initFontAwesome(QStringLiteral(":/fonts/no-such-font.ttf")));
    const QImage image = render(kit.icon(starGlyph), 32);
    QVERIFY(inkBox(image).isNull());
    QVERIFY(inkBox(kit.icon(starGlyph).pixmap(QSize(16, 16)).toImage()).isNull());
}

void TestIconFontKit::iconColour_data()
{
    QTest::addColumn<QVariantMap>("options");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("no options") << QVariantMap() << IconFontKit::defaultColor;
    QTest::newRow("colour") << QVariantMap {{"color", QColor(Qt::red)}} << QColor(Qt::red);
    QTest::newRow("colour by name")
        << QVariantMap {{"color", QStringLiteral("#238e24")}} << QColor(0x23, 0x8e, 0x24);
}

void TestIconFontKit::iconColour()
{
    QFETCH(QVariantMap, options);
    QFETCH(QColor, expected);
    IconFontKit kit;
    QVERIFY(kit.initFontAwesome());
    QColor strongest;
    QVERIFY(!inkBox(render(kit.icon(starGlyph, options), 48), &strongest).isNull());
    QCOMPARE(strongest.alpha(), 255);
    QCOMPARE(strongest.rgb(), expected.rgb());
}

void TestIconFontKit::glyphIsCentred()
{
    IconFontKit kit;
    QVERIFY(kit.initFontAwesome());
    // A filled square glyph: its ink is centred and fills most of the icon.
    const QRect box = inkBox(render(kit.icon(0xf0c8), 60));
    QVERIFY2(qAbs(box.center().x() - 30) <= 2 && qAbs(box.center().y() - 30) <= 2,
             qPrintable(QStringLiteral("ink %1,%2 %3x%4")
                            .arg(box.x())
                            .arg(box.y())
                            .arg(box.width())
                            .arg(box.height())));
    QVERIFY(box.width() >= 40 && box.width() <= 56);
}

void TestIconFontKit::fontAtPixelSize()
{
    IconFontKit kit;
    QVERIFY(kit.initFontAwesome());
    const QFont font = kit.font(18);
    QCOMPARE(font.family(), QStringLiteral("FontAwesome"));
    QCOMPARE(font.pixelSize(), 18);
    QVERIFY(QFontMetrics(font).inFontUcs4(starGlyph));
}

void TestIconFontKit::hubKeepsOneKit()
{
    IconFontKit *kit = Globals::instance().awesome();
    QVERIFY(kit);
    QCOMPARE(kit, Globals::instance().awesome());
    QCOMPARE(kit->parent(), QCoreApplication::instance());
    QCOMPARE(kit->fontName(), QStringLiteral("FontAwesome"));
}

QTEST_MAIN(TestIconFontKit)
#include "tst_iconfontkit.moc"
