// Kernels between packed RGB layouts: byte reordering, 16-bit packing and
// the removal of alpha and filler bytes.

#include "video/kernelloops.h"
#include "video/videopacketprivate.h"

using namespace KernelLoops;
using P = VideoPacketPrivate;
using V = VideoCaps;

namespace {

template<typename Src, typename Dst> constexpr quint32 channelsOf(quint32 pixel)
{
    return (pixel >> (8 * Src::r) & 0xff) << (8 * Dst::r)
        | (pixel >> (8 * Src::g) & 0xff) << (8 * Dst::g)
        | (pixel >> (8 * Src::b) & 0xff) << (8 * Dst::b);
}

// Moves the channels of every pixel to the target layout; a 4-byte target
// gets 255 in its filler byte.
template<typename Src, typename Dst>
void reorderLine(const quint8 *__restrict s, quint8 *__restrict t, int width)
{
    int start = 0;
    if constexpr (Dst::bytes == 4)
        start = SimdLines::toRgb32(s, channels<Src>(), t, channels<Dst>(), width);
    if constexpr (Src::bytes == 4 && Dst::bytes == 4) {
        for (int x = start; x < width; ++x)
            store32(t + 4 * x,
                    channelsOf<Src, Dst>(load32(s + 4 * x)) | 0xffu << (8 * Dst::filler));
    } else if constexpr (Dst::bytes == 4) {
        for (int x = start; x < width; ++x) {
            const quint8 *p = s + Src::bytes * x;
            store32(t + 4 * x,
                    quint32(p[Src::r]) << (8 * Dst::r) | quint32(p[Src::g]) << (8 * Dst::g)
                        | quint32(p[Src::b]) << (8 * Dst::b) | 0xffu << (8 * Dst::filler));
        }
    } else {
        for (int x = 0; x < width; ++x) {
            const quint8 *p = s + Src::bytes * x;
            quint8 *q = t + Dst::bytes * x;
            q[Dst::r] = p[Src::r];
            q[Dst::g] = p[Src::g];
            q[Dst::b] = p[Src::b];
        }
    }
}

template<typename Src, typename Dst> void reorder(const VideoPacket &src, VideoPacket &dst)
{
    packedToPacked(src, dst, reorderLine<Src, Dst>);
}

enum class Packing { Rgb565, Bgr565, Rgb555, Bgr555 };

template<Packing packing> quint16 pack16(quint32 r, quint32 g, quint32 b)
{
    switch (packing) {
    case Packing::Rgb565:
        return quint16((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    case Packing::Bgr565:
        return quint16((b >> 3) << 11 | (g >> 2) << 5 | (r >> 3));
    case Packing::Rgb555:
        return quint16(1u << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    case Packing::Bgr555:
        return quint16(1u << 15 | (b >> 3) << 10 | (g >> 3) << 5 | (r >> 3));
    }
    return 0;
}

template<typename Src, Packing packing>
void packLine(const quint8 *__restrict s, quint8 *__restrict t, int width)
{
    for (int x = 0; x < width; ++x) {
        const quint8 *p = s + Src::bytes * x;
        store16(t + 2 * x, pack16<packing>(p[Src::r], p[Src::g], p[Src::b]));
    }
}

template<typename Src, Packing packing> void pack(const VideoPacket &src, VideoPacket &dst)
{
    packedToPacked(src, dst, packLine<Src, packing>);
}

// Bytes 0 to 2 are multiplied by byte 3, the alpha, and keep their places.
void premultiplyLine(const quint8 *__restrict s, quint8 *__restrict t, int width)
{
    for (int x = 0; x < width; ++x) {
        const quint8 *p = s + 4 * x;
        quint8 *q = t + 3 * x;
        for (int c = 0; c < 3; ++c)
            q[c] = quint8(p[c] * p[3] / 255);
    }
}

} // namespace

void P::bgr24_to_rgb24(const VideoPacket &src, VideoPacket &dst)
{
    reorder<LayoutBgr24, LayoutRgb24>(src, dst);
}

void P::rgb24_to_bgr24(const VideoPacket &src, VideoPacket &dst)
{
    reorder<LayoutRgb24, LayoutBgr24>(src, dst);
}

void P::bgr24_to_0bgr(const VideoPacket &src, VideoPacket &dst)
{
    reorder<LayoutBgr24, Layout0bgr>(src, dst);
}

void P::rgb24_to_0bgr(const VideoPacket &src, VideoPacket &dst)
{
    reorder<LayoutRgb24, Layout0bgr>(src, dst);
}

void P::bgr24_to_0rgb(const VideoPacket &src, VideoPacket &dst)
{
    reorder<LayoutBgr24, Layout0rgb>(src, dst);
}

void P::rgb24_to_0rgb(const VideoPacket &src, VideoPacket &dst)
{
    reorder<LayoutRgb24, Layout0rgb>(src, dst);
}

void P::bgr0_to_0rgb(const VideoPacket &src, VideoPacket &dst)
{
    reorder<LayoutBgr0, Layout0rgb>(src, dst);
}

// Alpha is dropped, as QImage does from ARGB32 to RGB32.
void P::argb_to_0rgb(const VideoPacket &src, VideoPacket &dst)
{
    reorder<Layout0rgb, Layout0rgb>(src, dst);
}

void P::abgr_to_0rgb(const VideoPacket &src, VideoPacket &dst)
{
    reorder<Layout0bgr, Layout0rgb>(src, dst);
}

void P::_0bgr_to_0rgb(const VideoPacket &src, VideoPacket &dst)
{
    reorder<Layout0bgr, Layout0rgb>(src, dst);
}

void P::bgr24_to_rgb565le(const VideoPacket &src, VideoPacket &dst)
{
    pack<LayoutBgr24, Packing::Rgb565>(src, dst);
}

void P::bgr24_to_rgb555le(const VideoPacket &src, VideoPacket &dst)
{
    pack<LayoutBgr24, Packing::Rgb555>(src, dst);
}

void P::bgr24_to_bgr565le(const VideoPacket &src, VideoPacket &dst)
{
    pack<LayoutBgr24, Packing::Bgr565>(src, dst);
}

void P::bgr24_to_bgr555le(const VideoPacket &src, VideoPacket &dst)
{
    pack<LayoutBgr24, Packing::Bgr555>(src, dst);
}

void P::rgb24_to_rgb565le(const VideoPacket &src, VideoPacket &dst)
{
    pack<LayoutRgb24, Packing::Rgb565>(src, dst);
}

void P::rgb24_to_rgb555le(const VideoPacket &src, VideoPacket &dst)
{
    pack<LayoutRgb24, Packing::Rgb555>(src, dst);
}

void P::rgb24_to_bgr565le(const VideoPacket &src, VideoPacket &dst)
{
    pack<LayoutRgb24, Packing::Bgr565>(src, dst);
}

void P::rgb24_to_bgr555le(const VideoPacket &src, VideoPacket &dst)
{
    pack<LayoutRgb24, Packing::Bgr555>(src, dst);
}

void P::rgba_to_rgb24(const VideoPacket &src, VideoPacket &dst)
{
    packedToPacked(src, dst, premultiplyLine);
}

void P::rgb0_to_rgb24(const VideoPacket &src, VideoPacket &dst)
{
    reorder<LayoutRgb0, LayoutRgb24>(src, dst);
}

void P::_0bgr_to_rgb24(const VideoPacket &src, VideoPacket &dst)
{
    reorder<Layout0bgr, LayoutRgb24>(src, dst);
}

void P::bgr0_to_rgb24(const VideoPacket &src, VideoPacket &dst)
{
    reorder<LayoutBgr0, LayoutRgb24>(src, dst);
}

// Planes 0 to 3 hold red, green, blue and alpha; the colours are multiplied
// by alpha.
void P::rgbap_to_rgb24(const VideoPacket &src, VideoPacket &dst)
{
    const PlaneView r = plane(src, 0), g = plane(src, 1), b = plane(src, 2), a = plane(src, 3);
    const PlaneView into = plane(dst, 0);
    if (!r.data || !g.data || !b.data || !a.data || !into.data)
        return;
    const VideoCaps &caps = capsOf(src);
    for (int y = 0; y < caps.height(); ++y) {
        const quint8 *rl = r.line(y), *gl = g.line(y), *bl = b.line(y), *al = a.line(y);
        quint8 *t = into.line(y);
        for (int x = 0; x < caps.width(); ++x) {
            t[3 * x] = quint8(bl[x] * al[x] / 255);
            t[3 * x + 1] = quint8(gl[x] * al[x] / 255);
            t[3 * x + 2] = quint8(rl[x] * al[x] / 255);
        }
    }
}
