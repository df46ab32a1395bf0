#include "video/videoconvert.h"
#include "video/videoframepool.h"
#include "video/videopacket.h"

#include <QRandomGenerator>
#include <QTest>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace {

using V = VideoCaps;

// libswscale names formats by their bytes in memory where ours list the
// channels from the most significant byte of a little-endian value; YUV
// names agree. yvu420p is yuv420p with its chroma planes swapped.
struct Reference
{
    V::PixelFormat ours;
    AVPixelFormat av;
};

const Reference references[] = {
    {V::Format_bgr24, AV_PIX_FMT_RGB24},       {V::Format_rgb24, AV_PIX_FMT_BGR24},
    {V::Format_0rgb, AV_PIX_FMT_BGR0},         {V::Format_0bgr, AV_PIX_FMT_RGB0},
    {V::Format_abgr, AV_PIX_FMT_RGBA},         {V::Format_argb, AV_PIX_FMT_BGRA},
    {V::Format_bgr0, AV_PIX_FMT_0RGB},         {V::Format_rgb0, AV_PIX_FMT_0BGR},
    {V::Format_rgb565le, AV_PIX_FMT_RGB565LE}, {V::Format_bgr565le, AV_PIX_FMT_BGR565LE},
    {V::Format_rgb555le, AV_PIX_FMT_RGB555LE}, {V::Format_bgr555le, AV_PIX_FMT_BGR555LE},
    {V::Format_yuyv422, AV_PIX_FMT_YUYV422},   {V::Format_uyvy422, AV_PIX_FMT_UYVY422},
    {V::Format_nv12, AV_PIX_FMT_NV12},         {V::Format_nv21, AV_PIX_FMT_NV21},
    {V::Format_nv16, AV_PIX_FMT_NV16},         {V::Format_yuv420p, AV_PIX_FMT_YUV420P},
    {V::Format_yvu420p, AV_PIX_FMT_YUV420P},   {V::Format_yuv422p, AV_PIX_FMT_YUV422P},
};

AVPixelFormat avFormat(V::PixelFormat format)
{
    for (const Reference &reference : references) {
        if (reference.ours == format)
            return reference.av;
    }
    return AV_PIX_FMT_NONE;
}

// Plane pointers and strides of a buffer laid out as caps say.
void planePointers(const VideoCaps &caps, quint8 *data, uint8_t *planes[4], int strides[4])
{
    for (int i = 0; i < 4; ++i) {
        planes[i] = i < caps.planes() ? data + caps.planeOffset(i) : nullptr;
        strides[i] = i < caps.planes() ? int(caps.bytesPerLine(i)) : 0;
    }
    if (caps.format() == V::Format_yvu420p) {
        std::swap(planes[1], planes[2]);
        std::swap(strides[1], strides[2]);
    }
}

// libswscale's conversion of src to format, laid out as our caps say.
QByteArray swscale(const VideoPacket &src, V::PixelFormat format)
{
    VideoCaps caps = src.caps();
    caps.setFormat(format);
    caps.setAlign(1);
    // Slack after both buffers: libswscale may touch a few bytes past a line.
    QByteArray in = src.buffer() + QByteArray(256, '\0');
    QByteArray out(int(caps.pictureSize()) + 256, '\0');
    uint8_t *inPlanes[4], *outPlanes[4];
    int inStrides[4], outStrides[4];
    planePointers(src.caps(), reinterpret_cast<quint8 *>(in.data()), inPlanes, inStrides);
    planePointers(caps, reinterpret_cast<quint8 *>(out.data()), outPlanes, outStrides);
    const int width = caps.width(), height = caps.height();
    std::unique_ptr<SwsContext, void (*)(SwsContext *)> context(
        sws_getContext(width, height, avFormat(src.caps().format()), width, height,
                       avFormat(format), SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                       nullptr, nullptr),
        sws_freeContext);
    if (!context)
        return {};
    sws_scale(context.get(), inPlanes, inStrides, 0, height, outPlanes, outStrides);
    out.truncate(int(caps.pictureSize()));
    return out;
}

VideoPacket frameOf(V::PixelFormat format, int width, int height, const QByteArray &bytes,
                    int align = 1)
{
    VideoPacket frame(VideoCaps(format, width, height, FracFps(30, 1), align));
    if (!bytes.isEmpty())
        frame.buffer() = bytes.left(frame.buffer().size());
    frame.setPts(90);
    frame.setTimeBase(FracFps(1, 90000));
    frame.setId(3);
    frame.setIndex(0);
    return frame;
}

VideoPacket randomFrame(V::PixelFormat format, int width, int height, int align = 1)
{
    VideoPacket frame = frameOf(format, width, height, {}, align);
    QRandomGenerator random(format * 7919 + width);
    for (char &byte : frame.buffer())
        byte = char(random.bounded(256));
    return frame;
}

// Colours that are constant over every 2 x 2 block in chroma: each pixel
// adds its own grey step to the colour of its block, and BT.601's chroma
// weights sum to zero, so any chroma sampling of a block gives one value.
VideoPacket blockFrame(V::PixelFormat format, int width, int height)
{
    VideoPacket frame = frameOf(format, width, height, {});
    QRandomGenerator random(42);
    const int bytes = format == V::Format_0rgb ? 4 : 3;
    const int red = format == V::Format_bgr24 ? 0 : 2, blue = 2 - red;
    QVector<int> blocks(((width + 1) / 2) * ((height + 1) / 2) * 3);
    for (int &value : blocks)
        value = 40 + random.bounded(170);
    for (int y = 0; y < height; ++y) {
        quint8 *line = frame.line(0, y);
        for (int x = 0; x < width; ++x) {
            const int *block = &blocks[((y / 2) * ((width + 1) / 2) + x / 2) * 3];
            const int step = int(random.bounded(81)) - 40;
            quint8 *p = line + bytes * x;
            p[red] = quint8(block[0] + step);
            p[1] = quint8(block[1] + step);
            p[blue] = quint8(block[2] + step);
            if (bytes == 4)
                p[3] = 0;
        }
    }
    return frame;
}

// Luma anywhere in studio range, chroma changing slowly across the picture.
VideoPacket yuvFrame(V::PixelFormat format, int width, int height)
{
    VideoPacket frame = frameOf(format, width, height, {});
    QRandomGenerator random(7);
    const VideoCaps caps = frame.caps();
    for (int plane = 0; plane < caps.planes(); ++plane) {
        for (size_t i = 0; i < caps.planeSize(plane); ++i) {
            const size_t offset = caps.planeOffset(plane) + i;
            const size_t column = i % caps.bytesPerLine(plane), row = i / caps.bytesPerLine(plane);
            const bool luma = (plane == 0 && format != V::Format_yuyv422)
                || (format == V::Format_yuyv422 && column % 2 == 0);
            frame.buffer()[int(offset)]
                = char(luma ? 16 + random.bounded(220) : 60 + int(column + row + plane * 40) / 8);
        }
    }
    return frame;
}

int maxDifference(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return 1000;
    int worst = 0;
    for (int i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(uchar(a[i])) - int(uchar(b[i]))));
    return worst;
}

// Bytes of a 4-byte RGB target without its filler, and of a 15-bit packing
// without its top bit: libswscale leaves those as it likes.
QByteArray colourBytes(QByteArray bytes, V::PixelFormat format)
{
    if (format == V::Format_0rgb || format == V::Format_0bgr) {
        for (int i = 3; i < bytes.size(); i += 4)
            bytes[i] = 0;
    } else if (format == V::Format_rgb555le || format == V::Format_bgr555le) {
        for (int i = 1; i < bytes.size(); i += 2)
            bytes[i] = char(bytes[i] & 0x7f);
    }
    return bytes;
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value));
    return bytes;
}

} // namespace

using Conversion = QPair<int, int>;
Q_DECLARE_METATYPE(Conversion)

class TestVideoConvert : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void canConvert_data();
    void canConvert();
    void routes();
    void everyKernelKeepsBounds_data();
    void everyKernelKeepsBounds();
    void redStaysRed_data();
    void redStaysRed();
    void kernelBytes();
    void rgbMatchesSwscale_data();
    void rgbMatchesSwscale();
    void rgbToYuvMatchesSwscale_data();
    void rgbToYuvMatchesSwscale();
    void yuvToRgbMatchesSwscale_data();
    void yuvToRgbMatchesSwscale();
    void roundTrips_data();
    void roundTrips();
    void chromaSampling();
    void pooledFrames_data();
    void pooledFrames();
};

void TestVideoConvert::initTestCase()
{
    av_log_set_level(AV_LOG_ERROR);
}

void TestVideoConvert::canConvert_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("possible");
    QTest::newRow("same") << int(V::Format_rgb24) << int(V::Format_rgb24) << true;
    QTest::newRow("kernel") << int(V::Format_bgr24) << int(V::Format_nv12) << true;
    QTest::newRow("both images") << int(V::Format_gray) << int(V::Format_monob) << true;
    QTest::newRow("no route") << int(V::Format_nv12) << int(V::Format_0rgb) << false;
    QTest::newRow("capture abgr") << int(V::Format_abgr) << int(V::Format_0rgb) << true;
    QTest::newRow("capture 0bgr") << int(V::Format_0bgr) << int(V::Format_0rgb) << true;
    QTest::newRow("capture argb") << int(V::Format_argb) << int(V::Format_0rgb) << true;
    QTest::newRow("captured to encoder") << int(V::Format_0rgb) << int(V::Format_yuv420p) << true;
}

void TestVideoConvert::canConvert()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, possible);
    QCOMPARE(VideoPacket::canConvert(V::PixelFormat(from), V::PixelFormat(to)), possible);
    QCOMPARE(frameOf(V::PixelFormat(from), 2, 2, {}).canConvert(V::PixelFormat(to)), possible);
}

void TestVideoConvert::routes()
{
    const VideoPacket rgb32 = randomFrame(V::Format_0rgb, 5, 3);
    const VideoPacket same = rgb32.convert(V::Format_0rgb);
    QCOMPARE(same.buffer().constData(), rgb32.buffer().constData());
    QCOMPARE(same.caps(), rgb32.caps());
    const VideoPacket aligned = rgb32.convert(V::Format_0rgb, 32);
    QCOMPARE(aligned.caps().bytesPerLine(0), size_t(32));
    QCOMPARE(aligned.buffer(), rgb32.realign(32).buffer());

    const VideoPacket argb = randomFrame(V::Format_argb, 4, 4);
    QCOMPARE(argb.convert(V::Format_nv12).caps().format(), V::Format_none);
    QVERIFY(argb.convert(V::Format_nv12).buffer().isEmpty());

    // Through QImage: the image's own conversion, alignment 1 whatever was asked.
    const VideoPacket rgb16 = argb.convert(V::Format_rgb565le, 16);
    QCOMPARE(rgb16.caps().format(), V::Format_rgb565le);
    QCOMPARE(rgb16.caps().align(), 1);
    QCOMPARE(rgb16.toImage(), argb.toImage().convertToFormat(QImage::Format_RGB16));
    QCOMPARE(rgb16.pts(), argb.pts());

    // No image of the source: the frame comes back unchanged.
    const VideoPacket rgba = randomFrame(V::Format_rgba, 4, 4);
    const VideoPacket unchanged = rgba.convert(V::Format_0rgb);
    QCOMPARE(unchanged.caps().format(), V::Format_rgba);
    QCOMPARE(unchanged.buffer(), rgba.buffer());
}

void TestVideoConvert::everyKernelKeepsBounds_data()
{
    QTest::addColumn<Conversion>("conversion");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("align");
    const QVector<VideoConvert> rows = initVideoConvertFuncs();
    QCOMPARE(rows.size(), 40);
    for (const VideoConvert &row : rows) {
        for (const QSize size : {QSize(1, 1), QSize(2, 1), QSize(3, 3), QSize(7, 5), QSize(6, 4),
                                 QSize(35, 3), QSize(18, 3)}) {
            for (const int align : {1, 4}) {
                const QString name
                    = QStringLiteral("%1 to %2 %3x%4 align %5")
                          .arg(V::pixelFormatToString(row.from), V::pixelFormatToString(row.to))
                          .arg(size.width())
                          .arg(size.height())
                          .arg(align);
                QTest::newRow(qPrintable(name)) << Conversion(row.from, row.to) << size << align;
            }
        }
    }
}

// Under AddressSanitizer every kernel stays inside both buffers at odd and
// tiny sizes; each keeps the timing and gives the asked alignment.
void TestVideoConvert::everyKernelKeepsBounds()
{
    QFETCH(Conversion, conversion);
    QFETCH(QSize, size);
    QFETCH(int, align);
    const VideoPacket src = randomFrame(V::PixelFormat(conversion.first), size.width(),
                                        size.height(), align == 1 ? 4 : 1);
    const VideoPacket dst = src.convert(V::PixelFormat(conversion.second), align);
    QCOMPARE(int(dst.caps().format()), conversion.second);
    QCOMPARE(dst.caps().size(), size);
    QCOMPARE(dst.caps().align(), align);
    QCOMPARE(size_t(dst.buffer().size()), dst.caps().pictureSize());
    QCOMPARE(dst.pts(), qint64(90));
    QCOMPARE(dst.timeBase(), FracFps(1, 90000));
    QCOMPARE(dst.id(), qint64(3));
    QCOMPARE(dst.index(), 0);
    QCOMPARE(dst.caps().fps(), FracFps(30, 1));
    // Deterministic output: the same source converts to the same bytes.
    QCOMPARE(src.convert(V::PixelFormat(conversion.second), align).buffer(), dst.buffer());
}

void TestVideoConvert::redStaysRed_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("red");
    QTest::newRow("bgr24 (stream RGB)") << int(V::Format_bgr24) << bytesOf({255, 0, 0});
    QTest::newRow("rgb24 (stream BGR)") << int(V::Format_rgb24) << bytesOf({0, 0, 255});
    QTest::newRow("abgr (stream RGBA)") << int(V::Format_abgr) << bytesOf({255, 0, 0, 255});
    QTest::newRow("argb (stream BGRA)") << int(V::Format_argb) << bytesOf({0, 0, 255, 255});
    QTest::newRow("0bgr (stream RGBx)") << int(V::Format_0bgr) << bytesOf({255, 0, 0, 7});
    QTest::newRow("0rgb (stream BGRx)") << int(V::Format_0rgb) << bytesOf({0, 0, 255, 255});
    QTest::newRow("bgr0") << int(V::Format_bgr0) << bytesOf({7, 255, 0, 0});
}

// Whatever a capture stream settles on, red arrives as red in 32-bit RGB.
void TestVideoConvert::redStaysRed()
{
    QFETCH(int, format);
    QFETCH(QByteArray, red);
    const VideoPacket src = frameOf(V::PixelFormat(format), 3, 2, red.repeated(6));
    const QImage image = src.convert(V::Format_0rgb).toImage();
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(3, 2));
    QCOMPARE(image.pixel(2, 1), qRgb(255, 0, 0));
    QCOMPARE(image.constBits()[3], uchar(255));
}

void TestVideoConvert::kernelBytes()
{
    const auto convert
        = [](V::PixelFormat from, const QByteArray &bytes, int width, V::PixelFormat to) {
              return frameOf(from, width, 1, bytes).convert(to).buffer();
          };
    QCOMPARE(convert(V::Format_bgr24, bytesOf({255, 0, 0}), 1, V::Format_rgb565le),
             bytesOf({0x00, 0xf8}));
    QCOMPARE(convert(V::Format_bgr24, bytesOf({255, 0, 0}), 1, V::Format_rgb555le),
             bytesOf({0x00, 0xfc}));
    QCOMPARE(convert(V::Format_rgb24, bytesOf({255, 0, 0}), 1, V::Format_rgb565le),
             bytesOf({0x1f, 0x00}));
    QCOMPARE(convert(V::Format_rgb24, bytesOf({255, 0, 0}), 1, V::Format_bgr555le),
             bytesOf({0x00, 0xfc}));
    QCOMPARE(convert(V::Format_bgr24, bytesOf({255, 255, 255, 0, 0, 0}), 2, V::Format_yuyv422),
             bytesOf({235, 128, 16, 128}));

    // Red in, red out: luma 82, Cb 90, Cr 240.
    const QByteArray red2 = bytesOf({0, 0, 255, 0, 0, 255});
    const QByteArray yuyv = convert(V::Format_rgb24, red2, 2, V::Format_yuyv422);
    QCOMPARE(yuyv, bytesOf({82, 90, 82, 240}));
    QCOMPARE(convert(V::Format_rgb24, red2, 2, V::Format_uyvy422), bytesOf({90, 82, 240, 82}));
    const QByteArray back = convert(V::Format_yuyv422, yuyv, 2, V::Format_rgb24);
    QVERIFY2(maxDifference(back, red2) <= 2, back.toHex().constData());

    QCOMPARE(convert(V::Format_rgba, bytesOf({200, 100, 50, 128}), 1, V::Format_rgb24),
             bytesOf({100, 50, 25}));
    const VideoPacket planes = frameOf(V::Format_rgbap, 1, 1, bytesOf({200, 100, 50, 128}));
    QCOMPARE(planes.convert(V::Format_rgb24).buffer(), bytesOf({25, 50, 100}));
    QCOMPARE(convert(V::Format_rgb0, bytesOf({9, 1, 2, 3}), 1, V::Format_rgb24),
             bytesOf({1, 2, 3}));
    QCOMPARE(convert(V::Format_0bgr, bytesOf({1, 2, 3, 9}), 1, V::Format_rgb24),
             bytesOf({3, 2, 1}));
    QCOMPARE(convert(V::Format_bgr0, bytesOf({9, 1, 2, 3}), 1, V::Format_rgb24),
             bytesOf({3, 2, 1}));
    QCOMPARE(convert(V::Format_bgr24, bytesOf({1, 2, 3}), 1, V::Format_0bgr),
             bytesOf({1, 2, 3, 255}));
}

void TestVideoConvert::rgbMatchesSwscale_data()
{
    QTest::addColumn<Conversion>("conversion");
    const QList<Conversion> conversions {
        {V::Format_bgr24, V::Format_rgb24},    {V::Format_rgb24, V::Format_bgr24},
        {V::Format_bgr24, V::Format_0bgr},     {V::Format_rgb24, V::Format_0bgr},
        {V::Format_bgr24, V::Format_0rgb},     {V::Format_rgb24, V::Format_0rgb},
        {V::Format_bgr0, V::Format_0rgb},      {V::Format_abgr, V::Format_0rgb},
        {V::Format_0bgr, V::Format_0rgb},      {V::Format_argb, V::Format_0rgb},
        {V::Format_rgb0, V::Format_rgb24},     {V::Format_0bgr, V::Format_rgb24},
        {V::Format_bgr0, V::Format_rgb24},     {V::Format_bgr24, V::Format_rgb565le},
        {V::Format_bgr24, V::Format_rgb555le}, {V::Format_bgr24, V::Format_bgr565le},
        {V::Format_bgr24, V::Format_bgr555le}, {V::Format_rgb24, V::Format_rgb565le},
        {V::Format_rgb24, V::Format_rgb555le}, {V::Format_rgb24, V::Format_bgr565le},
        {V::Format_rgb24, V::Format_bgr555le},
    };
    for (const Conversion &c : conversions) {
        const QString name = V::pixelFormatToString(V::PixelFormat(c.first)) + " to "
            + V::pixelFormatToString(V::PixelFormat(c.second));
        QTest::newRow(qPrintable(name)) << c;
    }
}

// Byte for byte what libswscale makes of the same pixels.
void TestVideoConvert::rgbMatchesSwscale()
{
    QFETCH(Conversion, conversion);
    const auto to = V::PixelFormat(conversion.second);
    const VideoPacket src = randomFrame(V::PixelFormat(conversion.first), 37, 9);
    const QByteArray ours = src.convert(to, 1).buffer();
    const QByteArray theirs = swscale(src, to);
    QVERIFY(!theirs.isEmpty());
    QCOMPARE(colourBytes(ours, to), colourBytes(theirs, to));
    if (to == V::Format_0rgb || to == V::Format_0bgr)
        QCOMPARE(ours[3], char(255));
    if (to == V::Format_rgb555le || to == V::Format_bgr555le)
        QCOMPARE(ours[1] & 0x80, 0x80);
}

void TestVideoConvert::rgbToYuvMatchesSwscale_data()
{
    QTest::addColumn<Conversion>("conversion");
    for (const V::PixelFormat from : {V::Format_bgr24, V::Format_rgb24}) {
        for (const V::PixelFormat to :
             {V::Format_uyvy422, V::Format_yuyv422, V::Format_nv12, V::Format_nv21}) {
            QTest::newRow(
                qPrintable(V::pixelFormatToString(from) + " to " + V::pixelFormatToString(to)))
                << Conversion(from, to);
        }
    }
    QTest::newRow("rgb24 to yuv420p") << Conversion(V::Format_rgb24, V::Format_yuv420p);
    QTest::newRow("0rgb to yuv420p") << Conversion(V::Format_0rgb, V::Format_yuv420p);
}

// Within two levels of libswscale on every luma and chroma sample.
void TestVideoConvert::rgbToYuvMatchesSwscale()
{
    QFETCH(Conversion, conversion);
    const auto to = V::PixelFormat(conversion.second);
    const VideoPacket src = blockFrame(V::PixelFormat(conversion.first), 64, 32);
    const QByteArray ours = src.convert(to, 1).buffer();
    const QByteArray theirs = swscale(src, to);
    QVERIFY(!theirs.isEmpty());
    QVERIFY2(maxDifference(ours, theirs) <= 2,
             qPrintable(QString::number(maxDifference(ours, theirs))));
}

void TestVideoConvert::yuvToRgbMatchesSwscale_data()
{
    QTest::addColumn<int>("format");
    for (const V::PixelFormat from : {V::Format_yuyv422, V::Format_yuv420p, V::Format_yvu420p,
                                      V::Format_yuv422p, V::Format_nv12, V::Format_nv21})
        QTest::newRow(qPrintable(V::pixelFormatToString(from))) << int(from);
}

void TestVideoConvert::yuvToRgbMatchesSwscale()
{
    QFETCH(int, format);
    const VideoPacket src = yuvFrame(V::PixelFormat(format), 64, 32);
    const QByteArray ours = src.convert(V::Format_rgb24, 1).buffer();
    const QByteArray theirs = swscale(src, V::Format_rgb24);
    QVERIFY(!theirs.isEmpty());
    QVERIFY2(maxDifference(ours, theirs) <= 2,
             qPrintable(QString::number(maxDifference(ours, theirs))));
}

void TestVideoConvert::roundTrips_data()
{
    QTest::addColumn<Conversion>("conversion");
    QTest::newRow("bgr24 via nv12") << Conversion(V::Format_bgr24, V::Format_nv12);
    QTest::newRow("bgr24 via nv21") << Conversion(V::Format_bgr24, V::Format_nv21);
    QTest::newRow("rgb24 via yuyv422") << Conversion(V::Format_rgb24, V::Format_yuyv422);
    QTest::newRow("rgb24 via yuv420p") << Conversion(V::Format_rgb24, V::Format_yuv420p);
    QTest::newRow("rgb24 via bgr24") << Conversion(V::Format_rgb24, V::Format_bgr24);
}

// There and back keeps the colours, red in the red byte.
void TestVideoConvert::roundTrips()
{
    QFETCH(Conversion, conversion);
    const VideoPacket src = blockFrame(V::PixelFormat(conversion.first), 16, 8);
    const VideoPacket there = src.convert(V::PixelFormat(conversion.second));
    const VideoPacket back = there.convert(V::Format_rgb24);
    const VideoPacket reference = src.convert(V::Format_rgb24);
    QCOMPARE(back.caps().format(), V::Format_rgb24);
    QVERIFY2(maxDifference(back.buffer(), reference.buffer()) <= 3,
             qPrintable(QString::number(maxDifference(back.buffer(), reference.buffer()))));
}

// Each chroma sample of a 4:2:0 target comes from the last pixel of its
// block; 4:2:2 sources read chroma line y for picture line y.
void TestVideoConvert::chromaSampling()
{
    QByteArray pixels;
    for (int i = 0; i < 8; ++i)
        pixels += bytesOf({i * 30, 20, 255 - i * 30});
    const VideoPacket nv12 = frameOf(V::Format_bgr24, 4, 2, pixels).convert(V::Format_nv12);
    const auto *luma = nv12.constLine(0, 0);
    QCOMPARE(QSet<int>({luma[0], luma[1], luma[2], luma[3]}).size(), 4);
    const QByteArray chroma = nv12.buffer().mid(8);
    const auto chromaOf = [&](int pixel) {
        return frameOf(V::Format_bgr24, 2, 2, pixels.mid(3 * pixel, 3).repeated(4))
            .convert(V::Format_nv12)
            .buffer()
            .mid(4, 2);
    };
    const QByteArray pixel5 = chromaOf(5), pixel7 = chromaOf(7);
    QCOMPARE(chroma.left(2), pixel5.left(2));
    QCOMPARE(chroma.mid(2, 2), pixel7.left(2));

    // yuv422p through the 4:2:0 kernel: line 1 reads chroma line 1.
    VideoPacket yuv422
        = frameOf(V::Format_yuv422p, 2, 2, bytesOf({100, 100, 100, 100, 60, 200, 240, 40}));
    const QByteArray rgb = yuv422.convert(V::Format_rgb24).buffer();
    QVERIFY(rgb.mid(0, 3) != rgb.mid(6, 3));
    QCOMPARE(rgb.mid(0, 3), rgb.mid(3, 3));

    // nv16 (no libswscale input) reads as yuv422p with interleaved chroma.
    const VideoPacket nv16
        = frameOf(V::Format_nv16, 2, 2, bytesOf({100, 100, 100, 100, 60, 240, 200, 40}));
    QCOMPARE(nv16.convert(V::Format_rgb24).buffer(), rgb);
}

void TestVideoConvert::pooledFrames_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("align");
    QTest::newRow("RGBx to RGB32") << int(V::Format_0bgr) << int(V::Format_0rgb) << 1;
    QTest::newRow("BGRA to RGB32") << int(V::Format_argb) << int(V::Format_0rgb) << 1;
    QTest::newRow("RGB to RGB32") << int(V::Format_bgr24) << int(V::Format_0rgb) << 1;
    QTest::newRow("RGB32 to yuv420p, padded")
        << int(V::Format_0rgb) << int(V::Format_yuv420p) << 16;
}

// Pooled conversions give the bytes of fresh ones. A frame somebody holds is
// never written again; once released its buffer serves the next frame, and
// a frame of another size gets a buffer of its own.
void TestVideoConvert::pooledFrames()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, align);
    const auto target = V::PixelFormat(to);
    VideoFramePool pool;
    const VideoPacket first = randomFrame(V::PixelFormat(from), 7, 5);
    VideoPacket second = randomFrame(V::PixelFormat(from), 7, 5);
    second.buffer().fill('\x5a');

    VideoPacket held = first.convert(target, align, pool);
    const QByteArray heldBytes = first.convert(target, align).buffer();
    QCOMPARE(held.buffer(), heldBytes);
    QCOMPARE(held.pts(), first.pts());
    QCOMPARE(held.caps().align(), align);
    for (int frame = 0; frame < 4; ++frame) {
        const VideoPacket next = second.convert(target, align, pool);
        QCOMPARE(next.buffer(), second.convert(target, align).buffer());
        QVERIFY(next.buffer().constData() != held.buffer().constData());
        QCOMPARE(held.buffer(), heldBytes);
    }
    QCOMPARE(pool.allocations(), 2);

    // The holder writing to its frame gets a copy; the pool's buffer stays.
    const char *pooled = held.buffer().constData();
    held.buffer()[0] = '\x01';
    QVERIFY(held.buffer().constData() != pooled);

    const VideoPacket larger
        = randomFrame(V::PixelFormat(from), 40, 5).convert(target, align, pool);
    QCOMPARE(larger.caps().width(), 40);
    QCOMPARE(pool.allocations(), 3);
}

QTEST_GUILESS_MAIN(TestVideoConvert)
#include "tst_videoconvert.moc"
