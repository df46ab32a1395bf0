#include "core/globals.h"
#include "platform/iconfont/fontfile.h"
#include "platform/iconfont/iconfontkit.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QResource>
#include <QTemporaryDir>
#include <QTest>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of the heap (its header comes with clang only).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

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

// Bytes of the heap in use now.
qint64 heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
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
    void fontFiles_data();
    void fontFiles();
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

// Every font of the program registers with its family. One from the
// resources is read where it lies: the heap grows by less than its size (a
// copy would add all of it). A font on disk still registers.
void TestIconFontKit::fontFiles_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("onDisk");
    const QString openSans = QStringLiteral("Open Sans");
    QTest::newRow("icon font") << ":/assets/fonts/tavo-font.ttf"
                               << "Fontello" << false;
    QTest::newRow("regular") << ":/assets/fonts/OpenSans-Regular.ttf" << openSans << false;
    QTest::newRow("medium") << ":/assets/fonts/OpenSans-Medium.ttf" << openSans << false;
    QTest::newRow("italic") << ":/assets/fonts/OpenSans-Italic.ttf" << openSans << false;
    QTest::newRow("bold") << ":/assets/fonts/OpenSans-Bold.ttf" << openSans << false;
    QTest::newRow("days one") << ":/assets/fonts/DaysOne-Regular.ttf"
                              << "Days One" << false;
    QTest::newRow("awesome") << ":/fonts/fontawesome-4.7.0.ttf"
                             << "FontAwesome" << false;
    QTest::newRow("file on disk") << ":/fonts/fontawesome-4.7.0.ttf"
                                  << "FontAwesome" << true;
}

void TestIconFontKit::fontFiles()
{
    QFETCH(QString, resource);
    QFETCH(QString, family);
    QFETCH(bool, onDisk);
    const QResource stored(resource);
    QVERIFY(stored.isValid());
    QCOMPARE(stored.compressionAlgorithm(), QResource::NoCompression);
    QString file = resource;
    QTemporaryDir dir;
    if (onDisk) {
        file = dir.filePath(QStringLiteral("font.ttf"));
        QVERIFY(QFile::copy(resource, file));
    }
    const qint64 before = heapInUse();
    const int id = addApplicationFontFile(file);
    const qint64 grown = heapInUse() - before;
    QVERIFY(id >= 0);
    QVERIFY(QFontDatabase::applicationFontFamilies(id).contains(family));
    if (!onDisk)
        QVERIFY2(grown < stored.size(), qPrintable(QString::number(grown)));
    QVERIFY(QFontDatabase::removeApplicationFont(id));
    QCOMPARE(addApplicationFontFile(dir.filePath(QStringLiteral("missing.ttf"))), -1);
}

QTEST_MAIN(TestIconFontKit)
#include "tst_iconfontkit.moc"
