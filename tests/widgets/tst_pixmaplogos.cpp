#include "paintfixtures.h"

#include "widgets/pixmaputils.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>

using namespace PaintFixtures;

namespace {

const QColor red(Qt::red);
const QColor blue(Qt::blue);
const QColor green(Qt::green);

// The top row of the pixels of one colour.
int topOf(const QPixmap &pixmap, const QColor &color)
{
    return inkBox(pixmap.toImage(), [&](const QColor &c) { return same(c, color, 40); }).top();
}

QImage glyphImage(uint code)
{
    const QString text = QString::fromUcs4(&code, 1);
    return PixmapUtils::lettersLogo(text, Qt::black, Qt::transparent, QSize(60, 60), false, true, 0,
                                    QStringLiteral("Fontello"))
        .toImage();
}

} // namespace

class TestPixmapLogos : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initials_data();
    void initials();
    void discInnerSize_data();
    void discInnerSize();
    void keys_data();
    void keys();
    void noCacheDrawsWithoutStoring();
    void nullEntryIsDrawnAgain();
    void inputsOutsideTheKey();
    void discColours_data();
    void discColours();
    void letterSizeFollowsTheDisc();
    void roundLogos();
    void notificationLogoLayout();
    void notificationTextRisesForTwoDigits();
    void onlineDot();
    void storedAvatars();
    void iconFontTable();
    void exportedGlyphLogos();
};

void TestPixmapLogos::initTestCase()
{
    registerFonts();
    useMetrics(15);
}

void TestPixmapLogos::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "?";
    QTest::newRow("hyphen joins") << "anna-maria smith"
                                  << "AM";
    QTest::newRow("spaces around") << "  bob  "
                                   << "B";
    QTest::newRow("inner runs") << "Jane  Rowan Tilley"
                                << "JR";
    QTest::newRow("single hyphen") << "-"
                                   << "?";
    QTest::newRow("only blanks") << " - \t- "
                                 << "?";
    QTest::newRow("accents") << QString::fromUtf8("élodie durand") << QString::fromUtf8("ÉD");
    // Whole characters, never half of one: emoji outside the basic plane,
    // a letter followed by its combining accent.
    QTest::newRow("emoji first") << QString::fromUtf8("🚀 Rocket launch") << QString::fromUtf8("🚀R");
    QTest::newRow("emoji second") << QString::fromUtf8("Rocket 🎉 party") << QString::fromUtf8("R🎉");
    QTest::newRow("combining accent")
        << QString::fromUtf8("e\u0301cole normale") << QString::fromUtf8("E\u0301N");
    QTest::newRow("cyrillic") << QString::fromUtf8("проект север") << QString::fromUtf8("ПС");
}

void TestPixmapLogos::initials()
{
    QFETCH(QString, name);
    QTEST(PixmapUtils::initials(name), "expected");
}

void TestPixmapLogos::discInnerSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("52 grows to an even margin") << QSize(52, 52) << QSize(50, 50);
    QTest::newRow("40") << QSize(40, 40) << QSize(38, 38);
    QTest::newRow("width decides") << QSize(52, 40) << QSize(50, 39);
    QTest::newRow("width decides 2") << QSize(40, 52) << QSize(38, 49);
    QTest::newRow("empty") << QSize(0, 0) << QSize(0, 0);
}

void TestPixmapLogos::discInnerSize()
{
    QFETCH(QSize, size);
    QTEST(PixmapUtils::discInnerSize(size), "expected");
}

void TestPixmapLogos::keys_data()
{
    QTest::addColumn<Painter>("painter");
    QTest::addColumn<QString>("key");
    const QPixmap src = solid(QSize(40, 40), red);
    const QString k = QString::number(src.cacheKey());
    const QColor half(0x11, 0x22, 0x33, 0x80);

    QTest::newRow("roundLogo") << Painter([=] {
        return PixmapUtils::roundLogo(src, QSize(30, 30), true);
    }) << "rlogo|" + k + "|30x30|1";
    QTest::newRow("roundLogoUnscaled")
        << Painter([=] { return PixmapUtils::roundLogoUnscaled(src, QSize(30, 20), false); })
        << "rlogons|" + k + "|30x20|0";
    QTest::newRow("lettersLogo") << Painter([] {
        return PixmapUtils::lettersLogo("AB", red, blue, QSize(52, 52), true);
    }) << "ilogo|AB|#ffff0000|#ff0000ff|52x52|1";
    QTest::newRow("initialsLogo") << Painter([=] {
        return PixmapUtils::initialsLogo("anna smith", Qt::white, half, QSize(40, 40));
    }) << "ilogo|AS|#ffffffff|#80112233|40x40|0";
    QTest::newRow("iconFontLogo") << Painter([] {
        return PixmapUtils::iconFontLogo(0xfe80f, Qt::black, false, Qt::transparent);
    }) << QString::fromUtf8("ilogo|\uE80F|#ff000000|#00000000|52x52|0");
    QTest::newRow("colorizedLogo rgb only")
        << Painter([=] { return PixmapUtils::colorizedLogo(src, QSize(44, 44), half); })
        << "hlogo|" + k + "|44x44|#112233";
    QTest::newRow("notificationLogo") << Painter([=] {
        return PixmapUtils::notificationLogo(src, QSize(40, 40), "7", QSize(22, 22), Qt::white, red,
                                             Qt::transparent);
    }) << "nlogo|" + k + "|40x40|7|#ffff0000|#ffffffff";
    QTest::newRow("onlineLogo") << Painter([=] {
        return PixmapUtils::onlineLogo(src, QSize(33, 33), onlineBadgeColor);
    }) << "onlineLogo|" + k + "|33x33|#238e24";
    QTest::newRow("percent in text stays")
        << Painter([] { return PixmapUtils::lettersLogo("%5", red, blue, QSize(20, 20)); })
        << "ilogo|%5|#ffff0000|#ff0000ff|20x20|0";
}

void TestPixmapLogos::keys()
{
    QFETCH(Painter, painter);
    QFETCH(QString, key);
    PaintFixtures::verifyStoredUnder(painter, key);
}

void TestPixmapLogos::noCacheDrawsWithoutStoring()
{
    const auto draw = [](bool noCache) {
        return PixmapUtils::lettersLogo("NC", red, blue, QSize(31, 31), false, noCache);
    };
    const QString key = "ilogo|NC|#ffff0000|#ff0000ff|31x31|0";
    const QPixmap first = draw(true);
    const QPixmap second = draw(true);
    QVERIFY(!first.isNull());
    QVERIFY(first.cacheKey() != second.cacheKey());
    QVERIFY(!isCached(key));

    const QPixmap kept = draw(false);
    QVERIFY(isCached(key));
    QCOMPARE(draw(true).cacheKey(), kept.cacheKey());
}

void TestPixmapLogos::nullEntryIsDrawnAgain()
{
    const QString key = "ilogo|NE|#ffff0000|#ff0000ff|32x32|0";
    PixmapTable::insert(key, QPixmap());
    QPixmap out = solid(QSize(1, 1), red);
    QVERIFY(!PixmapTable::find(key, out));
    QCOMPARE(out.size(), QSize(1, 1)); // left alone
    PixmapTable::insert(key, QPixmap());
    const QPixmap drawn = PixmapUtils::lettersLogo("NE", red, blue, QSize(32, 32));
    QVERIFY(!drawn.isNull());
    QVERIFY(PixmapTable::find(key, out));
    QCOMPARE(out.cacheKey(), drawn.cacheKey());
}

void TestPixmapLogos::inputsOutsideTheKey()
{
    const QPixmap serif
        = PixmapUtils::lettersLogo("FF", red, blue, QSize(34, 34), false, false, 0, "DejaVu Serif");
    const QPixmap sans
        = PixmapUtils::lettersLogo("FF", red, blue, QSize(34, 34), false, false, 9, "DejaVu Sans");
    QCOMPARE(sans.cacheKey(), serif.cacheKey());

    const QPixmap src = solid(QSize(10, 10), blue);
    const QPixmap round = PixmapUtils::colorizedLogo(src, QSize(30, 30), green);
    const QPixmap tab = PixmapUtils::colorizedTabLogo(src, QSize(30, 30), green, QSize(4, 4));
    QCOMPARE(tab.cacheKey(), round.cacheKey());
    // Only the rgb part names the colour.
    QCOMPARE(PixmapUtils::colorizedLogo(src, QSize(30, 30), QColor(0, 255, 0, 10)).cacheKey(),
             round.cacheKey());
}

void TestPixmapLogos::discColours_data()
{
    QTest::addColumn<bool>("whiteDisc");
    QTest::addColumn<QColor>("ring");
    QTest::newRow("white disc") << true << QColor(Qt::white);
    QTest::newRow("plain") << false << userLogoColor;
}

void TestPixmapLogos::discColours()
{
    QFETCH(bool, whiteDisc);
    QFETCH(QColor, ring);
    // 100 x 100 with a white disc: the inner disc is 96 wide and starts at 2.
    const QPixmap logo = PixmapUtils::lettersLogo("", logoTextColor, userLogoColor, QSize(100, 100),
                                                  whiteDisc, true);
    QCOMPARE(logo.size(), QSize(100, 100));
    QCOMPARE(logo.devicePixelRatio(), 1.0);
    QVERIFY(same(at(logo, 1, 50), ring));
    QVERIFY(same(at(logo, 50, 50), userLogoColor));
    QVERIFY(same(at(logo, 50, 3), userLogoColor));
    QCOMPARE(at(logo, 0, 0).alpha(), 0);
    QCOMPARE(at(logo, 99, 99).alpha(), 0);
}

void TestPixmapLogos::letterSizeFollowsTheDisc()
{
    // Inside a white disc of 200 the disc is 190 high: a font of 76 pixels.
    const QString family = QStringLiteral("Open Sans");
    const QPixmap logo = PixmapUtils::lettersLogo("H", Qt::black, Qt::white, QSize(200, 200), true,
                                                  true, 0, family);
    const int letterHeight = inkBox(logo.toImage(), [](const QColor &c) {
                                 return c.alpha() == 255 && c.red() < 100;
                             }).height();
    QFont font(family);
    font.setPixelSize(76);
    const int expected = QFontMetrics(font).tightBoundingRect("H").height();
    font.setPixelSize(80);
    const int withoutDisc = QFontMetrics(font).tightBoundingRect("H").height();
    QVERIFY(expected != withoutDisc);
    QVERIFY2(qAbs(letterHeight - expected) <= 1, qPrintable(QString::number(letterHeight)));
}

void TestPixmapLogos::roundLogos()
{
    const QPixmap src = solid(QSize(40, 40), red);
    for (const bool whiteDisc : {false, true}) {
        const QPixmap logo = PixmapUtils::roundLogo(src, QSize(40, 40), whiteDisc, true);
        QVERIFY(same(at(logo, 20, 20), red));
        QCOMPARE(at(logo, 0, 0).alpha(), 0);
        QCOMPARE(at(logo, 39, 0).alpha(), 0);
    }
    // Unscaled: a 20 x 20 source stays 20 wide in the middle of 40.
    const QPixmap small = solid(QSize(20, 20), red);
    const QPixmap unscaled = PixmapUtils::roundLogoUnscaled(small, QSize(40, 40), false, true);
    QVERIFY(same(at(unscaled, 20, 20), red));
    QCOMPARE(at(unscaled, 6, 20).alpha(), 0);
    QVERIFY(PixmapUtils::roundLogo(QPixmap(), QSize(40, 40)).isNull());
    QVERIFY(PixmapUtils::roundLogo(src, QSize(0, 40)).isNull());
}

void TestPixmapLogos::notificationLogoLayout()
{
    // Logo 40, badge 20: d = 14, so the canvas spans -4 to 43 (48 pixels); the
    // badge ends px2 before the canvas's last pixel.
    const QPixmap logo
        = PixmapUtils::notificationLogo(solid(QSize(40, 40), blue), QSize(40, 40), "",
                                        QSize(20, 20), Qt::white, red, Qt::transparent, true);
    QCOMPARE(logo.size(), QSize(48, 48));
    QVERIFY(same(at(logo, 6, 6), blue)); // the logo, 4 pixels in
    QCOMPARE(at(logo, 2, 2).alpha(), 0); // outside the logo
    QVERIFY(same(at(logo, 35, 35), red)); // the badge's centre
    QVERIFY(same(at(logo, 20, 42), blue)); // below the badge's left edge
    QCOMPARE(at(logo, 47, 47).alpha(), 0); // the px2 gap
}

void TestPixmapLogos::notificationTextRisesForTwoDigits()
{
    const QPixmap src = solid(QSize(40, 40), blue);
    const auto badge = [&](const QString &text) {
        return PixmapUtils::notificationLogo(src, QSize(40, 40), text, QSize(24, 24), green, red,
                                             Qt::transparent, true);
    };
    const int one = topOf(badge("1"), green);
    const int two = topOf(badge("11"), green);
    QVERIFY(one > 0);
    QCOMPARE(two, one - px1);
}

void TestPixmapLogos::onlineDot()
{
    const QPixmap logo
        = PixmapUtils::onlineLogo(solid(QSize(66, 66), red), QSize(33, 33), onlineBadgeColor, true);
    QCOMPARE(logo.size(), QSize(33, 33));
    // The 12-pixel dot ends at 31, 31.
    QVERIFY(same(at(logo, 26, 26), onlineBadgeColor));
    QVERIFY(same(at(logo, 32, 26), Qt::white, 60));
    QVERIFY(same(at(logo, 5, 5), red));
}

void TestPixmapLogos::storedAvatars()
{
    QVERIFY(PixmapUtils::cachedAvatar("u1", 7).isNull());
    const QPixmap avatar = solid(QSize(8, 8), red);
    QVERIFY(PixmapUtils::storeAvatar("u1", 7, QPixmap()).isNull());
    QVERIFY(PixmapUtils::storeAvatar("u1", 7, avatar).isNull());
    QVERIFY(isCached("avtcst|u1|7"));
    QCOMPARE(PixmapUtils::storeAvatar("u1", 7, solid(QSize(8, 8), blue)).cacheKey(),
             avatar.cacheKey());
    QCOMPARE(PixmapUtils::cachedAvatar("u1", 7).cacheKey(), avatar.cacheKey());
}

void TestPixmapLogos::iconFontTable()
{
    // Each code of the table shows its Font Awesome glyph (turned where the
    // table says so), and the Font Awesome code points stay.
    QFile table(QStringLiteral(TAVO_SOURCE_DIR "/assets/fonts/tavo-font-glyphs.tsv"));
    QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
    QFont font(QStringLiteral("Fontello"));
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Fontello"));
    const QFontMetrics metrics(font);
    int rows = 0;
    while (!table.atEnd()) {
        const QString line = QString::fromUtf8(table.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        const uint code = fields.at(0).toUInt(nullptr, 16);
        const uint awesome = fields.at(1).toUInt(nullptr, 16);
        QVERIFY2(metrics.inFontUcs4(code) && metrics.inFontUcs4(awesome), qPrintable(line));
        const QImage glyph = glyphImage(code);
        QVERIFY2(!inkBox(glyph).isNull(), qPrintable(line));
        if (fields.at(2).toDouble() == 0)
            QVERIFY2(glyph == glyphImage(awesome), qPrintable(line));
        else
            QVERIFY2(glyph != glyphImage(awesome), qPrintable(line));
        ++rows;
    }
    QVERIFY(rows >= 40);
    for (const uint kept : {0xf096u, 0xf130u, 0xf097u, 0xf10cu, 0xf192u})
        QVERIFY(metrics.inFontUcs4(kept));
}

void TestPixmapLogos::exportedGlyphLogos()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    PixmapUtils::exportGlyphLogos();
    QDir::setCurrent(previous);
    for (int n = 1; n <= 8; ++n) {
        const QImage image(dir.filePath(QStringLiteral("%1.png").arg(n)));
        QCOMPARE(image.size(), QSize(iconLogoSize, iconLogoSize));
        QVERIFY(!inkBox(image).isNull());
    }
    const QPixmap sample = PixmapUtils::sampleGlyphLogo();
    QCOMPARE(sample.size(), QSize(iconLogoSize, iconLogoSize));
    QVERIFY(same(at(sample, 8, iconLogoSize / 2), QColor(0x47, 0xa9, 0xe9)));
    QCOMPARE(at(sample, 0, 0).alpha(), 0);
}

QTEST_MAIN(TestPixmapLogos)
#include "tst_pixmaplogos.moc"
