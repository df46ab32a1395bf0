#include "platform/jpeg/stripjpegencoder.h"
#include "platform/jpeg/stripworkers.h"

#include <QBuffer>
#include <QPainter>
#include <QTest>

#include <atomic>
#include <vector>

// The strips of one picture are restart intervals of one stream: any strip
// count decodes to the pixels of the picture encoded in one strip.
class TestStripJpegEncoder : public QObject
{
    Q_OBJECT

private slots:
    void stripsDecodeAsOne_data();
    void stripsDecodeAsOne();
    void preparedRowsAsIfFilledFirst_data();
    void preparedRowsAsIfFilledFirst();
    void otherFormatsAndBadInput();
    void stripGeometry_data();
    void stripGeometry();
};

namespace {

// Colour patches, lines and a gradient: every strip has content of its own.
QImage picture(const QSize &size, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 40; ++i) {
        painter.fillRect(QRect(i * size.width() / 40, i * size.height() / 40, 30, 20),
                         QColor::fromHsv(i * 37 % 360, 220, 230));
        painter.setPen(QColor::fromHsv(i * 71 % 360, 255, 120));
        painter.drawLine(0, i * 29 % qMax(1, size.height()), size.width(), i * 7);
    }
    return image;
}

int restartMarkers(const QByteArray &jpeg)
{
    int count = 0;
    for (int i = 0; i + 1 < jpeg.size(); ++i) {
        if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) & 0xF8) == 0xD0)
            ++count;
    }
    return count;
}

} // namespace

void TestStripJpegEncoder::stripsDecodeAsOne_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("strips");
    QTest::addColumn<int>("restarts");
    QTest::newRow("desktop, 8 strips") << QSize(3840, 1080) << 8 << 7;
    QTest::newRow("desktop, 3 strips, uneven") << QSize(2560, 720) << 3 << 2;
    QTest::newRow("odd size, last strip short") << QSize(1707, 480) << 4 << 3;
    QTest::newRow("too low for strips") << QSize(640, 40) << 8 << 0;
    QTest::newRow("one pixel") << QSize(1, 1) << 8 << 0;
}

void TestStripJpegEncoder::stripsDecodeAsOne()
{
    QFETCH(QSize, size);
    QFETCH(int, strips);
    QFETCH(int, restarts);
    const QImage image = picture(size);
    const QByteArray one = StripJpegEncoder::encode(image, 80, 1);
    const QByteArray many = StripJpegEncoder::encode(image, 80, strips);
    QCOMPARE(restartMarkers(one), 0);
    QCOMPARE(restartMarkers(many), restarts);
    QImage decodedOne, decodedMany;
    QVERIFY(decodedOne.loadFromData(one, "JPEG"));
    QVERIFY(decodedMany.loadFromData(many, "JPEG"));
    QCOMPARE(decodedMany.size(), size);
    QCOMPARE(decodedMany, decodedOne);
    // Strips on workers of their own make the same stream as on the pool.
    StripWorkers workers(3);
    QCOMPARE(StripJpegEncoder::encode(image, 80, strips, {}, &workers), many);
    // And it is the picture as Qt's own JPEG writer keeps it at quality 80.
    QByteArray qt;
    QBuffer buffer(&qt);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPEG", 80));
    QImage decodedQt;
    QVERIFY(decodedQt.loadFromData(qt, "JPEG"));
    QCOMPARE(decodedMany, decodedQt);
}

void TestStripJpegEncoder::preparedRowsAsIfFilledFirst_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("strips");
    QTest::newRow("desktop, 8 strips") << QSize(3840, 1080) << 8;
    QTest::newRow("uneven strips") << QSize(1707, 480) << 3;
    QTest::newRow("one strip") << QSize(640, 40) << 8;
}

void TestStripJpegEncoder::preparedRowsAsIfFilledFirst()
{
    // Rows filled strip by strip as they are encoded: every row exactly once
    // and before its strip, so the stream is that of the filled picture.
    QFETCH(QSize, size);
    QFETCH(int, strips);
    const QImage source = picture(size);
    QImage target(size, QImage::Format_RGB32);
    target.fill(Qt::black);
    uchar *const bits = target.bits();
    std::vector<std::atomic<int>> filled(size_t(size.height()));
    const QByteArray prepared
        = StripJpegEncoder::encode(target, 80, strips, [&](int top, int rows) {
              for (int y = top; y < top + rows; ++y) {
                  memcpy(bits + y * target.bytesPerLine(), source.constScanLine(y),
                         size_t(size.width()) * 4);
                  ++filled[size_t(y)];
              }
          });
    for (int y = 0; y < size.height(); ++y)
        QVERIFY2(filled[size_t(y)] == 1, qPrintable(QString::number(y)));
    QCOMPARE(target, source);
    QCOMPARE(prepared, StripJpegEncoder::encode(source, 80, strips));
    // Rows can only be prepared in the format that is encoded as it is.
    QTest::ignoreMessage(QtWarningMsg, "StripJpegEncoder: rows can only be prepared in 32-bit RGB");
    QVERIFY(StripJpegEncoder::encode(source.convertToFormat(QImage::Format_RGB888), 80, strips,
                                     [](int, int) {})
                .isEmpty());
}

void TestStripJpegEncoder::stripGeometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("threads"); // of the workers, besides the caller
    QTest::addColumn<int>("rows");
    // As many strips as run at once, of whole MCU rows.
    QTest::newRow("720 on 15") << QSize(2560, 720) << 14 << 48;
    QTest::newRow("1080 on 15, last short") << QSize(3840, 1080) << 14 << 80;
    QTest::newRow("1080 on 4") << QSize(3840, 1080) << 3 << 272;
    QTest::newRow("no workers' threads") << QSize(3840, 1080) << 0 << 1080;
    // Strips no lower than 48 rows, and one for a picture that low.
    QTest::newRow("480 on 15") << QSize(1707, 480) << 14 << 48;
    QTest::newRow("too low") << QSize(640, 40) << 14 << 40;
    // A restart interval is at most 65535 MCUs: more, lower strips.
    QTest::newRow("very wide") << QSize(65000, 2048) << 1 << 256;
}

void TestStripJpegEncoder::stripGeometry()
{
    QFETCH(QSize, size);
    QFETCH(int, threads);
    QFETCH(int, rows);
    const StripWorkers workers(threads);
    QCOMPARE(StripJpegEncoder::stripRows(size, 0, &workers), rows);
}

void TestStripJpegEncoder::otherFormatsAndBadInput()
{
    // Another format is converted first; its stream is the RGB32 one's.
    const QImage rgb = picture(QSize(300, 200));
    const QByteArray direct = StripJpegEncoder::encode(rgb, 75, 2);
    QCOMPARE(StripJpegEncoder::encode(rgb.convertToFormat(QImage::Format_RGB888), 75, 2), direct);
    QVERIFY(StripJpegEncoder::encode(QImage(), 80).isEmpty());
    // Quality is clamped by libjpeg; a stream comes out at either end.
    QVERIFY(!StripJpegEncoder::encode(rgb, 0, 2).isEmpty());
    QVERIFY(!StripJpegEncoder::encode(rgb, 100, 2).isEmpty());
}

QTEST_GUILESS_MAIN(TestStripJpegEncoder)
#include "tst_stripjpegencoder.moc"
