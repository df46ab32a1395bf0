// Frame intake without a daemon: the stream's format arrives as the Format
// object the daemon would send, then hand-built buffers (offset, size, stride
// and flags of the chunk, the block's mapped size) are taken into 32-bit RGB
// pictures or dropped.

#include "capture/pipewirescreendevprivate.h"

#include <QTest>

#include <spa/buffer/buffer.h>
#include <spa/param/video/format-utils.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int frameWidth = 5;
constexpr int frameHeight = 3;

// A colour of its own for every pixel, with no channel equal to the filler
// byte, so a shifted, sheared or swapped picture cannot pass.
QRgb colourAt(int x, int y)
{
    return qRgb(0x20 + 0x30 * x, 0x40 + 0x50 * y, 0x11 + 0x0b * x + 0x23 * y);
}

constexpr quint8 filler = 0xee;

// Bytes per pixel and where red, green and blue lie in memory; -1 for no
// alpha byte.
struct Layout
{
    int bytes;
    int red, green, blue, alpha;
};

Layout layoutOf(spa_video_format format)
{
    switch (format) {
    case SPA_VIDEO_FORMAT_RGB:
        return {3, 0, 1, 2, -1};
    case SPA_VIDEO_FORMAT_BGR:
        return {3, 2, 1, 0, -1};
    case SPA_VIDEO_FORMAT_RGBA:
        return {4, 0, 1, 2, 3};
    case SPA_VIDEO_FORMAT_BGRA:
        return {4, 2, 1, 0, 3};
    case SPA_VIDEO_FORMAT_RGBx:
        return {4, 0, 1, 2, -1};
    case SPA_VIDEO_FORMAT_BGRx:
        return {4, 2, 1, 0, -1};
    default:
        return {0, 0, 0, 0, -1};
    }
}

// The block's mapped bytes: filler everywhere, the frame's pixels at offset
// with lines stride apart, as far as they lie inside the block.
std::vector<quint8> blockBytes(spa_video_format format, size_t size, size_t offset, size_t stride)
{
    std::vector<quint8> bytes(size, filler);
    const Layout layout = layoutOf(format);
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x) {
            const size_t at = offset + size_t(y) * stride + size_t(x * layout.bytes);
            if (at + size_t(layout.bytes) > size)
                continue;
            const QRgb colour = colourAt(x, y);
            bytes[at + size_t(layout.red)] = quint8(qRed(colour));
            bytes[at + size_t(layout.green)] = quint8(qGreen(colour));
            bytes[at + size_t(layout.blue)] = quint8(qBlue(colour));
            if (layout.alpha >= 0)
                bytes[at + size_t(layout.alpha)] = 0xff;
        }
    }
    return bytes;
}

// The device with one stream whose format the daemon has just settled.
void negotiate(PipewireScreenDevPrivate &d, PipewireScreenDevPrivate::StreamSlot &slot,
               spa_video_format format)
{
    d.images = QVector<QImage>(1);
    d.formats = QVector<VideoCaps>(1);
    d.formatRecorded = QVector<bool>(1, false);
    d.convert = QVector<bool>(1, false);
    d.wanted = QVector<bool>(1, false);
    d.firstFrame = QVector<bool>(1, false);
    slot.d = &d;

    spa_video_info_raw info {};
    info.format = format;
    info.size.width = frameWidth;
    info.size.height = frameHeight;
    info.framerate.num = 25;
    info.framerate.denom = 1;
    std::uint8_t memory[1024];
    spa_pod_builder builder {};
    spa_pod_builder_init(&builder, memory, sizeof(memory));
    const spa_pod *param = spa_format_video_raw_build(&builder, SPA_PARAM_Format, &info);
    PipewireScreenDevPrivate::streamParamChangedEvent(&slot, SPA_PARAM_Format, param);
}

// One stream buffer over bytes: its block and the block's chunk.
struct StreamBuffer
{
    std::vector<quint8> bytes;
    spa_chunk chunk {};
    spa_data block {};
    spa_buffer buffer {};

    StreamBuffer(std::vector<quint8> data, uint offset, uint size, int stride, uint flags)
        : bytes(std::move(data))
    {
        chunk.offset = offset;
        chunk.size = size;
        chunk.stride = stride;
        chunk.flags = std::int32_t(flags);
        block.type = SPA_DATA_MemPtr;
        block.maxsize = std::uint32_t(bytes.size());
        block.data = bytes.data();
        block.chunk = &chunk;
        buffer.n_datas = 1;
        buffer.datas = &block;
    }
    StreamBuffer(const StreamBuffer &) = delete;
};

} // namespace

Q_DECLARE_METATYPE(spa_video_format)

class TestFrameIntake : public QObject
{
    Q_OBJECT

private slots:
    void intake_data();
    void intake();
    void heldPicturesStay_data();
    void heldPicturesStay();
};

void TestFrameIntake::intake_data()
{
    QTest::addColumn<spa_video_format>("format");
    QTest::addColumn<uint>("offset");
    QTest::addColumn<int>("stride");
    QTest::addColumn<uint>("size");
    QTest::addColumn<uint>("maxSize");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<bool>("taken");

    // 5 x 3 pixels: lines of 20 bytes in the 32-bit formats, 15 in the 24-bit
    // ones. A chunk may leave out the last line's padding.
    const auto bgrx = SPA_VIDEO_FORMAT_BGRx;
    const uint none = SPA_CHUNK_FLAG_NONE;
    QTest::newRow("fits packed") << bgrx << 0u << 20 << 60u << 60u << none << true;
    QTest::newRow("stride unset") << bgrx << 0u << 0 << 60u << 60u << none << true;
    QTest::newRow("padded stride") << bgrx << 0u << 32 << 84u << 96u << none << true;
    QTest::newRow("chunk offset") << bgrx << 12u << 32 << 96u << 108u << none << true;
    QTest::newRow("RGB padded, offset")
        << SPA_VIDEO_FORMAT_RGB << 3u << 17 << 49u << 60u << none << true;
    QTest::newRow("BGR padded, offset")
        << SPA_VIDEO_FORMAT_BGR << 1u << 16 << 47u << 48u << none << true;
    QTest::newRow("RGBA padded, offset")
        << SPA_VIDEO_FORMAT_RGBA << 8u << 24 << 68u << 80u << none << true;
    QTest::newRow("BGRA padded, offset")
        << SPA_VIDEO_FORMAT_BGRA << 4u << 28 << 76u << 80u << none << true;
    QTest::newRow("RGBx padded, offset")
        << SPA_VIDEO_FORMAT_RGBx << 16u << 20 << 60u << 76u << none << true;

    QTest::newRow("corrupted flag")
        << bgrx << 0u << 20 << 60u << 60u << uint(SPA_CHUNK_FLAG_CORRUPTED) << false;
    QTest::newRow("corrupted among other flags")
        << bgrx << 0u << 20 << 60u << 60u << uint(SPA_CHUNK_FLAG_CORRUPTED | SPA_CHUNK_FLAG_EMPTY)
        << false;
    QTest::newRow("stride < line") << bgrx << 0u << 16 << 60u << 60u << none << false;
    QTest::newRow("RGB stride < line")
        << SPA_VIDEO_FORMAT_RGB << 0u << 14 << 45u << 45u << none << false;
    QTest::newRow("last line past data") << bgrx << 0u << 32 << 83u << 96u << none << false;
    QTest::newRow("RGB last line past data")
        << SPA_VIDEO_FORMAT_RGB << 0u << 17 << 48u << 60u << none << false;
    QTest::newRow("size past maxsize") << bgrx << 12u << 32 << 84u << 95u << none << false;
    QTest::newRow("offset beyond maxsize") << bgrx << 64u << 20 << 60u << 60u << none << false;
    QTest::newRow("offset at maxsize") << bgrx << 60u << 20 << 60u << 60u << none << false;
    QTest::newRow("zero size") << bgrx << 0u << 20 << 0u << 60u << none << false;
}

// A frame that fits its block is taken line by line, whatever the padding and
// the chunk offset; one that does not fit, or is flagged corrupted, is
// dropped and nothing outside the block is read.
void TestFrameIntake::intake()
{
    QFETCH(spa_video_format, format);
    QFETCH(uint, offset);
    QFETCH(int, stride);
    QFETCH(uint, size);
    QFETCH(uint, maxSize);
    QFETCH(uint, flags);
    QFETCH(bool, taken);

    PipewireScreenDevPrivate d(nullptr);
    PipewireScreenDevPrivate::StreamSlot slot;
    negotiate(d, slot, format);
    QVERIFY(d.formats[0]);
    QCOMPARE(d.formats[0].width(), frameWidth);
    QCOMPARE(d.formats[0].height(), frameHeight);

    const size_t lineBytes = size_t(layoutOf(format).bytes * frameWidth);
    StreamBuffer buffer(
        blockBytes(format, maxSize, offset, stride > 0 ? size_t(stride) : lineBytes), offset, size,
        stride, flags);
    const QImage image = d.intake(&buffer.buffer, d.formats[0], d.convert[0], slot.pools);
    QCOMPARE(!image.isNull(), taken);
    if (!taken)
        return;
    QCOMPARE(image.size(), QSize(frameWidth, frameHeight));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x) {
            const QRgb pixel = image.pixel(x, y);
            QVERIFY2(pixel == colourAt(x, y),
                     qPrintable(QStringLiteral("pixel %1,%2 is #%3, not #%4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(pixel, 8, 16, QLatin1Char('0'))
                                    .arg(colourAt(x, y), 8, 16, QLatin1Char('0'))));
        }
    }
}

void TestFrameIntake::heldPicturesStay_data()
{
    QTest::addColumn<spa_video_format>("format");
    QTest::addColumn<int>("stride");
    QTest::newRow("BGRx, copied") << SPA_VIDEO_FORMAT_BGRx << 20;
    QTest::newRow("RGBx, converted in place") << SPA_VIDEO_FORMAT_RGBx << 20;
    QTest::newRow("RGB padded, copied and converted") << SPA_VIDEO_FORMAT_RGB << 16;
}

// Pictures come from the stream's pools: one that is still held keeps its
// pixels while later frames arrive, and released ones are used again.
void TestFrameIntake::heldPicturesStay()
{
    QFETCH(spa_video_format, format);
    QFETCH(int, stride);
    PipewireScreenDevPrivate d(nullptr);
    PipewireScreenDevPrivate::StreamSlot slot;
    negotiate(d, slot, format);
    const uint size = uint(stride * frameHeight);
    StreamBuffer first(blockBytes(format, size, 0, size_t(stride)), 0, size, stride, 0);
    StreamBuffer later(std::vector<quint8>(size, 0x33), 0, size, stride, 0);

    const QImage held = d.intake(&first.buffer, d.formats[0], d.convert[0], slot.pools);
    QVERIFY(!held.isNull());
    for (int frame = 0; frame < 4; ++frame) {
        const QImage next = d.intake(&later.buffer, d.formats[0], d.convert[0], slot.pools);
        QCOMPARE(next.pixel(2, 1) & 0xffffff, 0x333333u);
        QVERIFY(next.constBits() != held.constBits());
    }
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x)
            QCOMPARE(held.pixel(x, y), colourAt(x, y));
    }
    QCOMPARE(slot.pools.frames.allocations(), 2);
}

QTEST_GUILESS_MAIN(TestFrameIntake)
#include "tst_frameintake.moc"
