#include "stripjpegencoder.h"

#include "stripworkers.h"

#include "platform/sharedlibrary/sharedlibrary.h"

#include <QDebug>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kMcuSide = 16; // 4:2:0 luma: two by two blocks of 8
constexpr int kMinStripRows = 48;
constexpr int kMaxRestartInterval = 65535; // MCUs, a 16-bit field

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// The file of the library's binary interface that the header describes.
#if JPEG_LIB_VERSION == 62
constexpr const char *kJpegSoname = "libjpeg.so.62";
#elif JPEG_LIB_VERSION == 70
constexpr const char *kJpegSoname = "libjpeg.so.7";
#elif JPEG_LIB_VERSION == 80
constexpr const char *kJpegSoname = "libjpeg.so.8";
#else
#error "no soname known for this JPEG_LIB_VERSION"
#endif

// The JPEG library is opened with the first strip: the program encodes
// screenshots only while a timer runs or a picture is saved, long after its
// first window.
struct JpegCalls
{
    decltype(&jpeg_std_error) stdError = nullptr;
    decltype(&jpeg_CreateCompress) createCompress = nullptr;
    decltype(&jpeg_destroy_compress) destroyCompress = nullptr;
    decltype(&jpeg_mem_dest) memDest = nullptr;
    decltype(&jpeg_set_defaults) setDefaults = nullptr;
    decltype(&jpeg_set_quality) setQuality = nullptr;
    decltype(&jpeg_start_compress) startCompress = nullptr;
    decltype(&jpeg_write_scanlines) writeScanlines = nullptr;
    decltype(&jpeg_finish_compress) finishCompress = nullptr;
    bool complete = false;
};

JpegCalls openJpeg()
{
    const char *const what = "JPEG library";
    JpegCalls c;
    void *library = SharedLibrary::open(what, kJpegSoname);
    using SharedLibrary::resolve;
    c.complete = resolve(library, what, "jpeg_std_error", c.stdError)
        && resolve(library, what, "jpeg_CreateCompress", c.createCompress)
        && resolve(library, what, "jpeg_destroy_compress", c.destroyCompress)
        && resolve(library, what, "jpeg_mem_dest", c.memDest)
        && resolve(library, what, "jpeg_set_defaults", c.setDefaults)
        && resolve(library, what, "jpeg_set_quality", c.setQuality)
        && resolve(library, what, "jpeg_start_compress", c.startCompress)
        && resolve(library, what, "jpeg_write_scanlines", c.writeScanlines)
        && resolve(library, what, "jpeg_finish_compress", c.finishCompress);
    return c;
}

const JpegCalls &jpeg()
{
    static const JpegCalls calls = openJpeg();
    return calls;
}

void failed(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    qWarning() << "StripJpegEncoder:" << message;
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// One strip (rows top .. top + height) as a JPEG stream of its own; empty on
// failure. Kept free of objects with destructors: a libjpeg error jumps
// back here.
QByteArray encodeStrip(const QImage &image, int top, int height, int quality)
{
    const JpegCalls &calls = jpeg();
    if (!calls.complete)
        return QByteArray();
    jpeg_compress_struct info {};
    ErrorManager errors {};
    info.err = calls.stdError(&errors.base);
    errors.base.error_exit = failed;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        calls.destroyCompress(&info);
        std::free(buffer);
        return QByteArray();
    }
    calls.createCompress(&info, JPEG_LIB_VERSION, sizeof info);
    calls.memDest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX; // QImage::Format_RGB32 in memory
    calls.setDefaults(&info);
    calls.setQuality(&info, quality, TRUE);
    info.density_unit = 1; // dots per inch, as Qt writes its pictures
    info.X_density = UINT16(image.dotsPerMeterX() * 0.0254 + 0.5);
    info.Y_density = UINT16(image.dotsPerMeterY() * 0.0254 + 0.5);
    calls.startCompress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(top + int(info.next_scanline)));
        calls.writeScanlines(&info, &row, 1);
    }
    calls.finishCompress(&info);
    calls.destroyCompress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), int(size));
    std::free(buffer);
    return bytes;
}

// The places in a stream as libjpeg writes it: its start-of-frame segment,
// its start-of-scan segment and the entropy-coded data after that; false
// for a stream that is not laid out so.
struct Layout
{
    int frame = -1;
    int scan = -1;
    int data = -1;
};

bool findLayout(const QByteArray &jpeg, Layout *layout)
{
    int at = 2; // after SOI
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const uchar marker = uchar(jpeg[at + 1]);
        const int length = uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]);
        if (marker == 0xC0)
            layout->frame = at;
        if (marker == 0xDA) {
            layout->scan = at;
            layout->data = at + 2 + length;
            return layout->frame >= 0 && layout->data <= jpeg.size() - 2;
        }
        at += 2 + length;
    }
    return false;
}

// The first strip's headers with the whole height and a restart interval,
// then each strip's entropy-coded data, a restart marker between two.
QByteArray splice(const std::vector<QByteArray> &strips, int height, int restartInterval)
{
    std::vector<Layout> layouts(strips.size());
    for (std::size_t i = 0; i < strips.size(); ++i) {
        if (!findLayout(strips[i], &layouts[i])) {
            qWarning() << "StripJpegEncoder: a strip is not a baseline JPEG";
            return QByteArray();
        }
    }
    const QByteArray &first = strips.front();
    const Layout &head = layouts.front();
    QByteArray out;
    out.reserve(
        int(std::accumulate(strips.begin(), strips.end(), std::size_t(64),
                            [](std::size_t n, const QByteArray &b) { return n + b.size(); })));
    out.append(first.constData(), head.scan);
    // SOF0: marker, length, precision, then the height.
    out[head.frame + 5] = char(height >> 8);
    out[head.frame + 6] = char(height & 0xFF);
    const char dri[]
        = {char(0xFF), char(0xDD), 0, 4, char(restartInterval >> 8), char(restartInterval & 0xFF)};
    out.append(dri, sizeof dri);
    out.append(first.constData() + head.scan, head.data - head.scan);
    for (std::size_t i = 0; i < strips.size(); ++i) {
        if (i > 0) {
            const char restart[] = {char(0xFF), char(0xD0 + (i - 1) % 8)};
            out.append(restart, sizeof restart);
        }
        const QByteArray &strip = strips[i];
        const int data = layouts[i].data;
        out.append(strip.constData() + data, strip.size() - data - 2); // without EOI
    }
    const char eoi[] = {char(0xFF), char(0xD9)};
    out.append(eoi, sizeof eoi);
    return out;
}

} // namespace

namespace StripJpegEncoder {

QByteArray encode(const QImage &source, int quality, int maxStrips, const PrepareRows &prepare,
                  StripWorkers *workers)
{
    if (source.isNull())
        return QByteArray();
    const bool rgb32
        = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32;
    if (prepare && !rgb32) {
        qWarning() << "StripJpegEncoder: rows can only be prepared in 32-bit RGB";
        return QByteArray();
    }
    // Shares the pixels of source (no copy when the rows are prepared).
    const QImage image = rgb32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const int stripHeight = stripRows(image.size(), maxStrips, workers);
    const int strips = (image.height() + stripHeight - 1) / stripHeight;
    const int mcusPerRow = (image.width() + kMcuSide - 1) / kMcuSide;
    if (strips == 1) {
        if (prepare)
            prepare(0, image.height());
        return encodeStrip(image, 0, image.height(), quality);
    }

    std::vector<QByteArray> parts(static_cast<std::size_t>(strips));
    StripWorkers::run(workers, strips, [&](int i) {
        const int top = i * stripHeight, rows = qMin(stripHeight, image.height() - top);
        if (prepare)
            prepare(top, rows);
        parts[std::size_t(i)] = encodeStrip(image, top, rows, quality);
    });
    for (const QByteArray &part : parts) {
        if (part.isEmpty())
            return QByteArray();
    }
    return splice(parts, image.height(), stripHeight / kMcuSide * mcusPerRow);
}

int stripRows(const QSize &size, int maxStrips, const StripWorkers *workers)
{
    if (size.isEmpty())
        return 1;
    const int mcuRows = (size.height() + kMcuSide - 1) / kMcuSide;
    const int mcusPerRow = (size.width() + kMcuSide - 1) / kMcuSide;
    int strips = maxStrips > 0 ? maxStrips : StripWorkers::concurrency(workers);
    strips = qBound(1, qMin(strips, size.height() / kMinStripRows), mcuRows);
    int rowsPerStrip = (mcuRows + strips - 1) / strips; // in MCU rows
    while (strips > 1 && rowsPerStrip * mcusPerRow > kMaxRestartInterval) {
        ++strips;
        rowsPerStrip = (mcuRows + strips - 1) / strips;
    }
    strips = (mcuRows + rowsPerStrip - 1) / rowsPerStrip;
    return strips == 1 ? size.height() : rowsPerStrip * kMcuSide;
}

} // namespace StripJpegEncoder
