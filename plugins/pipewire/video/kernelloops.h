#pragma once

#include "media/videoformat.h"
#include "video/simdlines.h"
#include "video/videopacketprivate.h"

#include <QtEndian>

#include <cstring>
#include <limits>

// Building blocks of the conversion kernels: pixel layouts, the BT.601
// formulas and the loop over the lines of single-plane frames.
namespace KernelLoops {

// Where the red, green and blue bytes of a packed RGB pixel sit in memory.
// A 4-byte layout keeps its filler (or alpha) in the remaining byte.
template<int Bytes, int R, int G, int B> struct Layout
{
    static constexpr int bytes = Bytes;
    static constexpr int r = R;
    static constexpr int g = G;
    static constexpr int b = B;
    static constexpr int filler = 6 - R - G - B;
};

// Names list the channels from the most significant byte of a little-endian
// value, so Format_bgr24 is stored R, G, B and Format_0rgb B, G, R, x (the
// memory order of QImage::Format_RGB32).
using LayoutBgr24 = Layout<3, 0, 1, 2>;
using LayoutRgb24 = Layout<3, 2, 1, 0>;
using Layout0rgb = Layout<4, 2, 1, 0>; // also argb
using Layout0bgr = Layout<4, 0, 1, 2>; // also abgr
using LayoutBgr0 = Layout<4, 1, 2, 3>;
using LayoutRgb0 = Layout<4, 3, 2, 1>;

template<typename L> constexpr SimdLines::Channels channels()
{
    return {L::bytes, L::r, L::g, L::b};
}

inline quint32 load32(const quint8 *p)
{
    quint32 value;
    std::memcpy(&value, p, 4);
    return qFromLittleEndian(value);
}

inline void store32(quint8 *p, quint32 value)
{
    value = qToLittleEndian(value);
    std::memcpy(p, &value, 4);
}

inline void store16(quint8 *p, quint16 value)
{
    p[0] = quint8(value);
    p[1] = quint8(value >> 8);
}

// BT.601, 8-bit studio range.
inline int y601(int r, int g, int b)
{
    return ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
}

inline int cb601(int r, int g, int b)
{
    return ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
}

inline int cr601(int r, int g, int b)
{
    return ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
}

inline quint8 clamp8(int value)
{
    return quint8(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Writes the B, G, R bytes of a Format_rgb24 pixel from Y, Cb, Cr.
inline void yuvToRgb24(int y, int cb, int cr, quint8 *t)
{
    const int c = 298 * (y - 16) + 128;
    const int d = cb - 128;
    const int e = cr - 128;
    t[0] = clamp8((c + 516 * d) >> 8);
    t[1] = clamp8((c - 100 * d - 208 * e) >> 8);
    t[2] = clamp8((c + 409 * e) >> 8);
}

// Whether the lines of a single-plane frame lie back to back, without
// padding between them or a last line cut short.
inline bool isContiguous(const VideoPacket &frame, const PlaneView &plane)
{
    const VideoCaps &caps = VideoPacketPrivate::capsOf(frame);
    const size_t used
        = (size_t(VideoFormat::byFormat(caps.format()).planeBits[0]) * size_t(caps.width()) + 7)
        / 8;
    return plane.stride == used && plane.size >= used * size_t(caps.height());
}

// Runs line(source line, target line, width) for every line of a
// single-plane source and the single-plane target dst. When both frames
// are contiguous and the width is even (no pixel pair spans two lines), the
// whole picture is one long line.
template<typename LineFn> void packedToPacked(const VideoPacket &src, VideoPacket &dst, LineFn line)
{
    const PlaneView from = VideoPacketPrivate::plane(src, 0);
    const PlaneView into = VideoPacketPrivate::plane(dst, 0);
    if (!from.data || !into.data)
        return;
    const VideoCaps &caps = VideoPacketPrivate::capsOf(src);
    const int width = caps.width();
    const size_t pixels = size_t(width) * size_t(caps.height());
    if (width % 2 == 0 && pixels <= size_t(std::numeric_limits<int>::max())
        && isContiguous(src, from) && isContiguous(dst, into)) {
        line(from.data, into.data, int(pixels));
        return;
    }
    for (int y = 0; y < caps.height(); ++y)
        line(from.line(y), into.line(y), width);
}

} // namespace KernelLoops
