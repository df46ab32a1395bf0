#include "media/videoformat.h"

#include <QMetaEnum>
#include <QRegularExpression>
#include <QTest>

#include <thread>
#include <vector>

namespace {

using Format = VideoCaps::PixelFormat;

QString nameOf(Format format)
{
    return VideoCaps::pixelFormatToString(format);
}

quint32 reversed(quint32 code)
{
    return (code & 0xff) << 24 | (code & 0xff00) << 8 | (code >> 8 & 0xff00) | code >> 24;
}

// Planes a format name implies: semi-planar 2, planar 3, planar with alpha 4.
int expectedPlanes(const QString &name)
{
    if (QRegularExpression("^(nv\\d\\d|p01\\d)").match(name).hasMatch())
        return 2;
    if (!QRegularExpression("^(yuv|yuvj|yuva|yvu|gbr|rgb)a?\\d*p(\\d+|f32)?(be|le)?$")
             .match(name)
             .hasMatch())
        return 1;
    return QRegularExpression("^(yuva|gbrap|rgbap)").match(name).hasMatch() ? 4 : 3;
}

} // namespace

class TestVideoFormat : public QObject
{
    Q_OBJECT

private slots:
    void concurrentFirstUse();
    void everyFormatHasOneRow();
    void rowsAreConsistent();
    void twinsDifferOnlyInByteOrder();
    void missingRowsFallBack_data();
    void missingRowsFallBack();
    void fourCCs_data();
    void fourCCs();
    void sharedLayouts();
};

void TestVideoFormat::concurrentFirstUse()
{
    std::vector<const QVector<VideoFormat> *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &VideoFormat::formats(); });
    for (auto &thread : threads)
        thread.join();
    for (const auto *table : seen)
        QCOMPARE(table, &VideoFormat::formats());
}

void TestVideoFormat::everyFormatHasOneRow()
{
    const auto &rows = VideoFormat::formats();
    QCOMPARE(rows.size(), 193);
    QCOMPARE(rows.first().format, VideoCaps::Format_none);
    QCOMPARE(rows.last().format, VideoCaps::Format_gbrapf32le);
    const QMetaEnum formats = QMetaEnum::fromType<Format>();
    QCOMPARE(formats.keyCount(), 194);
    for (int i = 0; i < formats.keyCount(); ++i) {
        const Format format = Format(formats.value(i));
        int count = 0;
        for (const VideoFormat &row : rows)
            count += row.format == format;
        QCOMPARE(count, format == VideoCaps::Format_pal8 ? 0 : 1);
        QCOMPARE(VideoFormat::byFormat(format).format,
                 format == VideoCaps::Format_pal8 ? VideoCaps::Format_none : format);
    }
}

// One pass over every row: plane lists agree with each other and with the
// name, and no format claims more significant bits than it stores.
void TestVideoFormat::rowsAreConsistent()
{
    for (const VideoFormat &row : VideoFormat::formats()) {
        const QString name = nameOf(row.format);
        QVERIFY2(row.planeBits.size() == row.planeHeightDivisors.size(), qPrintable(name));
        if (row.format == VideoCaps::Format_none) {
            QCOMPARE(row.planeBits.size(), 0);
            continue;
        }
        QVERIFY2(row.planeBits.size() == expectedPlanes(name), qPrintable(name));
        double stored = 0;
        for (int i = 0; i < row.planeBits.size(); ++i) {
            QVERIFY2(row.planeBits[i] > 0, qPrintable(name));
            QVERIFY2(QList<int>({1, 2, 4}).contains(row.planeHeightDivisors[i]), qPrintable(name));
            stored += double(row.planeBits[i]) / row.planeHeightDivisors[i];
        }
        QVERIFY2(row.bpp > 0 && row.bpp <= stored, qPrintable(name));
        QCOMPARE(row.planeHeightDivisors.first(), 1);
    }
}

// A big-endian format and its little-endian twin share the layout; the code
// is the twin's in reverse byte order, except that the packed 48- and 64-bit
// RGB codes move their depth byte from the end to the front.
void TestVideoFormat::twinsDifferOnlyInByteOrder()
{
    int twins = 0;
    for (const VideoFormat &row : VideoFormat::formats()) {
        const QString name = nameOf(row.format);
        if (!name.endsWith("be"))
            continue;
        const Format le = VideoCaps::pixelFormatFromString(name.chopped(2) + "le");
        QVERIFY2(le != VideoCaps::Format_none, qPrintable(name));
        const VideoFormat &twin = VideoFormat::byFormat(le);
        QCOMPARE(row.bpp, twin.bpp);
        QCOMPARE(row.planeBits, twin.planeBits);
        QCOMPARE(row.planeHeightDivisors, twin.planeHeightDivisors);
        if (QRegularExpression("^(rgb|bgr)(48|a64)be$").match(name).hasMatch())
            QCOMPARE(row.fourCC, twin.fourCC >> 8 | twin.fourCC << 24);
        else
            QCOMPARE(row.fourCC, reversed(twin.fourCC));
        ++twins;
    }
    QCOMPARE(twins, 64);
}

void TestVideoFormat::missingRowsFallBack_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("none") << int(VideoCaps::Format_none);
    QTest::newRow("pal8") << int(VideoCaps::Format_pal8);
    QTest::newRow("above the enumeration") << 193;
    QTest::newRow("below the enumeration") << -2;
    QTest::newRow("far out") << 100000;
}

void TestVideoFormat::missingRowsFallBack()
{
    QFETCH(int, format);
    const VideoFormat &row = VideoFormat::byFormat(Format(format));
    QCOMPARE(&row, &VideoFormat::formats().first());
    QCOMPARE(VideoCaps::bitsPerPixel(Format(format)), 0);
    QCOMPARE(VideoCaps::fourCC(Format(format)), 0u);
    const VideoCaps caps(Format(format), 64, 64, FracFps(30, 1));
    QCOMPARE(caps.planes(), 0);
    QCOMPARE(caps.pictureSize(), size_t(0));
    QVERIFY(!caps);
}

void TestVideoFormat::fourCCs_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<quint32>("fourCC");
    QTest::newRow("rgb24") << "rgb24" << 0x52474218u;
    QTest::newRow("gray9be") << "gray9be" << 0x09003159u;
    QTest::newRow("bayer_bggr8") << "bayer_bggr8" << 0xBA424708u;
    QTest::newRow("nv16") << "nv16" << 0u;
    QTest::newRow("yuv420p") << "yuv420p" << FourCCS("I420");
    QTest::newRow("yuvj420p") << "yuvj420p" << FourCCS("I420");
    QTest::newRow("nv12") << "nv12" << FourCCS("NV12");
    QTest::newRow("yuyv422") << "yuyv422" << FourCCS("YUY2");
    QTest::newRow("0rgb") << "0rgb" << 0x00524742u;
    QTest::newRow("yuv420p10le") << "yuv420p10le" << 0x59330B0Au;
    QTest::newRow("yuva444p16be") << "yuva444p16be" << 0x10003459u;
    QTest::newRow("gbrap12le") << "gbrap12le" << 0x4734000Cu;
    QTest::newRow("rgb48be") << "rgb48be" << 0x30524742u;
    QTest::newRow("bgra64le") << "bgra64le" << 0x42524140u;
}

void TestVideoFormat::fourCCs()
{
    QFETCH(QString, format);
    QFETCH(quint32, fourCC);
    QCOMPARE(VideoCaps::fourCC(format), fourCC);
}

void TestVideoFormat::sharedLayouts()
{
    for (const Format format : {VideoCaps::Format_rgb24, VideoCaps::Format_bgr24}) {
        const VideoFormat &row = VideoFormat::byFormat(format);
        QCOMPARE(row.bpp, 24);
        QCOMPARE(row.planeBits, QVector<int> {24});
    }
    QCOMPARE(VideoFormat::byFormat(VideoCaps::Format_rgb0).bpp, 24);
    QCOMPARE(VideoFormat::byFormat(VideoCaps::Format_0rgb).bpp, 32);
    QCOMPARE(VideoFormat::byFormat(VideoCaps::Format_rgb555le).planeBits, QVector<int> {16});
    QCOMPARE(VideoFormat::byFormat(VideoCaps::Format_yuv420p).planeBits, (QVector<int> {8, 4, 4}));
    QCOMPARE(VideoFormat::byFormat(VideoCaps::Format_yuv410p).planeHeightDivisors,
             (QVector<int> {1, 4, 4}));
}

QTEST_GUILESS_MAIN(TestVideoFormat)
#include "tst_videoformat.moc"
