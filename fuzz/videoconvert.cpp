// Raw frames of a capture stream as the plug-in converts them: a frame of
// the negotiated format and size holding whatever bytes the stream's buffer
// delivered (fewer or more than the picture needs), converted to 32-bit RGB
// or to any format a kernel makes from it, and turned into an image.
//
// Input: a byte that picks the source format, a byte that picks the target
// format, two 16-bit values for width and height (within the range a stream
// may negotiate, 8192 x 4320), a byte for the line alignment, then the
// buffer.

#include "fuzzinput.h"
#include "fuzzlog.h"

#include "media/fracfps.h"
#include "media/videocaps.h"
#include "video/videoconvert.h"
#include "video/videopacket.h"

#include <QImage>
#include <QVector>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using V = VideoCaps;

// The formats a stream settles on first, then every source of a kernel.
QVector<V::PixelFormat> sourceFormats()
{
    QVector<V::PixelFormat> formats {V::Format_bgr24, V::Format_rgb24, V::Format_abgr,
                                     V::Format_argb,  V::Format_0bgr,  V::Format_0rgb};
    for (const VideoConvert &kernel : initVideoConvertFuncs()) {
        if (!formats.contains(kernel.from))
            formats << kernel.from;
    }
    formats << V::Format_gray << V::Format_monob << V::Format_rgba;
    return formats;
}

// 32-bit RGB first (what captured frames become), then what kernels make of
// source.
QVector<V::PixelFormat> targetFormats(V::PixelFormat source)
{
    QVector<V::PixelFormat> formats {V::Format_0rgb};
    for (const VideoConvert &kernel : initVideoConvertFuncs()) {
        if (kernel.from == source && !formats.contains(kernel.to))
            formats << kernel.to;
    }
    return formats;
}

using FuzzLog::fail;

// A conversion gives a whole frame of the target format and the same size,
// or (when the frame cannot go through a picture) the frame unchanged, or an
// empty frame.
void checkConverted(const VideoPacket &frame, const VideoPacket &converted, V::PixelFormat to)
{
    if (!converted || to == frame.caps().format())
        return;
    if (converted.caps().format() == frame.caps().format()) {
        if (converted.buffer() != frame.buffer() || converted.caps() != frame.caps())
            fail("a frame handed back unconverted was changed");
        return;
    }
    if (converted.caps().format() != to || converted.caps().width() != frame.caps().width()
        || converted.caps().height() != frame.caps().height())
        fail("the converted frame has another format or size");
    if (size_t(converted.buffer().size()) < converted.caps().pictureSize())
        fail("the converted frame is shorter than its picture");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzLog::silence();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QVector<V::PixelFormat> sources = sourceFormats();
    FuzzInput input(data, size);
    const V::PixelFormat from = sources[input.pick(sources.size())];
    const QVector<V::PixelFormat> targets = targetFormats(from);
    const V::PixelFormat to = targets[input.pick(targets.size())];
    const int width = input.u16() % 8193;
    const int height = input.u16() % 4321;
    const int align = 1 << input.pick(6);

    VideoPacket frame;
    frame.setCaps(VideoCaps(from, width, height, FracFps(30, 1), align));
    frame.setBuffer(input.rest());
    frame.setIndex(0);
    frame.setId(1);
    const VideoPacket converted = frame.convert(to);
    checkConverted(frame, converted, to);
    const QImage image = converted.toImage();
    if (!image.isNull() && (image.width() != width || image.height() != height))
        fail("the image has another size than the frame");
    frame.toImage();
    // A frame of another alignment is made at full size even when the bytes
    // fall short; only whole frames, so that a large negotiated size does
    // not make every input allocate a whole picture.
    if (size_t(frame.buffer().size()) >= frame.caps().pictureSize())
        frame.convert(from, 1);
    return 0;
}
