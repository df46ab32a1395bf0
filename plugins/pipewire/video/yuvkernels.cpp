// Kernels between packed RGB and YUV (BT.601, studio range). Chroma is
// stored Cb before Cr wherever a layout has both in one place (nv12, yuyv422,
// uyvy422; plane 1 of yuv420p), as FFmpeg and the encoders read them; nv21
// and yvu420p swap the two. Subsampled chroma takes the value of one pixel of
// its block, the last one in scan order.

#include "media/videoformat.h"
#include "video/kernelloops.h"
#include "video/videopacketprivate.h"

#include <algorithm>

using namespace KernelLoops;
using P = VideoPacketPrivate;
using V = VideoCaps;

namespace {

enum class Order { CbCr, CrCb };

template<typename Src> void lumaLine(const quint8 *__restrict s, quint8 *__restrict t, int width)
{
    for (int x = SimdLines::luma(s, channels<Src>(), t, width); x < width; ++x) {
        const quint8 *p = s + Src::bytes * x;
        t[x] = quint8(y601(p[Src::r], p[Src::g], p[Src::b]));
    }
}

// Packed 4:2:2: two pixels share the chroma of the first. An odd last pixel
// keeps its luma and the first chroma byte of its pair.
template<typename Src, bool uyvy>
void packed422Line(const quint8 *__restrict s, quint8 *__restrict t, int width)
{
    for (int x = 0; x < width; x += 2) {
        const quint8 *p0 = s + Src::bytes * x;
        const quint8 *p1 = x + 1 < width ? p0 + Src::bytes : p0;
        const int r = p0[Src::r], g = p0[Src::g], b = p0[Src::b];
        const quint8 y0 = quint8(y601(r, g, b));
        const quint8 y1 = quint8(y601(p1[Src::r], p1[Src::g], p1[Src::b]));
        const quint8 cb = quint8(cb601(r, g, b)), cr = quint8(cr601(r, g, b));
        quint8 *q = t + 2 * x;
        q[0] = uyvy ? cb : y0;
        q[1] = uyvy ? y0 : cb;
        if (x + 1 < width) {
            q[2] = uyvy ? cr : y1;
            q[3] = uyvy ? y1 : cr;
        }
    }
}

template<typename Src, bool uyvy> void toPacked422(const VideoPacket &src, VideoPacket &dst)
{
    packedToPacked(src, dst, packed422Line<Src, uyvy>);
}

// Chroma of one line of 2 x 2 blocks from the lower source line `s`: every
// whole sample that fits in `avail` bytes, and for interleaved chroma the
// first byte of a pair that is cut short.
template<typename Src>
void chromaLine(const quint8 *s, int width, quint8 *c1, quint8 *c2, size_t avail, Order order,
                int start)
{
    const int blocks = (width + 1) / 2;
    const bool interleaved = !c2;
    for (int cx = start; cx < blocks; ++cx) {
        const quint8 *p = s + Src::bytes * std::min(2 * cx + 1, width - 1);
        const int r = p[Src::r], g = p[Src::g], b = p[Src::b];
        const quint8 cb = quint8(cb601(r, g, b)), cr = quint8(cr601(r, g, b));
        const quint8 first = order == Order::CbCr ? cb : cr;
        const quint8 second = order == Order::CbCr ? cr : cb;
        if (interleaved) {
            if (size_t(2 * cx) >= avail)
                return;
            c1[2 * cx] = first;
            if (size_t(2 * cx + 1) < avail)
                c1[2 * cx + 1] = second;
        } else {
            if (size_t(cx) >= avail)
                return;
            c1[cx] = first;
            c2[cx] = second;
        }
    }
}

// 4:2:0 targets, two picture lines at a time; the chroma of a block comes
// from its lower line. planar: chroma in planes 1 and 2 (first and second by
// order), else interleaved in plane 1.
template<typename Src> void to420(const VideoPacket &src, VideoPacket &dst, Order order)
{
    const PlaneView from = P::plane(src, 0);
    const PlaneView luma = P::plane(dst, 0);
    const PlaneView c1 = P::plane(dst, 1);
    const PlaneView c2 = P::plane(dst, 2);
    const bool planar = P::capsOf(dst).planes() == 3;
    if (!from.data || !luma.data)
        return;
    const VideoCaps &caps = P::capsOf(src);
    const int width = caps.width(), height = caps.height();
    const bool crFirst = order == Order::CrCb;
    for (int y0 = 0; y0 < height; y0 += 2) {
        const int y1 = std::min(y0 + 1, height - 1);
        if (y1 != y0)
            lumaLine<Src>(from.line(y0), luma.line(y0), width);
        const int line = y0 / 2;
        const size_t avail = planar ? std::min(c1.avail(line), c2.avail(line)) : c1.avail(line);
        quint8 *first = avail ? c1.line(line) : nullptr;
        quint8 *second = avail && planar ? c2.line(line) : nullptr;
        const quint8 *s = from.line(y1);
        quint8 *t = luma.line(y1);
        const int done = SimdLines::lumaAndChroma(
            s, channels<Src>(), t, planar && crFirst ? second : first,
            planar && crFirst ? first : second, crFirst, width, int(planar ? avail : avail / 2));
        lumaLine<Src>(s + Src::bytes * done, t + done, width - done);
        if (avail)
            chromaLine<Src>(s, width, first, second, avail, order, done / 2);
    }
}

// The chroma line that picture line y reads: its own, or the line above when
// its own is cut short (the last line of an odd-height 4:2:0 plane). Sets
// samples to the whole samples it holds.
const quint8 *chromaSource(const PlaneView &plane, int divisor, int y, int sampleBytes,
                           int &samples)
{
    int line = y / divisor;
    if (plane.avail(line) < plane.stride && line > 0)
        --line;
    samples = int(plane.avail(line) / size_t(sampleBytes));
    return samples ? plane.line(line) : nullptr;
}

// 4:2:0 and 4:2:2 sources into Format_rgb24. Pixels beyond the last chroma
// sample of a line reuse it; a line without chroma is grey.
void from420(const VideoPacket &src, VideoPacket &dst, bool planar, Order order)
{
    const PlaneView luma = P::plane(src, 0);
    const PlaneView c1 = P::plane(src, 1);
    const PlaneView c2 = planar ? P::plane(src, 2) : PlaneView();
    const PlaneView into = P::plane(dst, 0);
    if (!luma.data || !into.data)
        return;
    const VideoCaps &caps = P::capsOf(src);
    const VideoFormat &row = VideoFormat::byFormat(caps.format());
    const int divisor = row.planeHeightDivisors.value(1, 1);
    const int width = caps.width();
    for (int y = 0; y < caps.height(); ++y) {
        int n1 = 0, n2 = 0;
        const quint8 *l1 = chromaSource(c1, divisor, y, planar ? 1 : 2, n1);
        const quint8 *l2 = planar ? chromaSource(c2, divisor, y, 1, n2) : nullptr;
        const int samples = planar ? std::min(n1, n2) : n1;
        const quint8 *yl = luma.line(y);
        quint8 *t = into.line(y);
        for (int x = 0; x < width; ++x) {
            int first = 128, second = 128;
            if (samples) {
                const int cx = std::min(x / 2, samples - 1);
                first = planar ? l1[cx] : l1[2 * cx];
                second = planar ? l2[cx] : l1[2 * cx + 1];
            }
            const bool cbFirst = order == Order::CbCr;
            yuvToRgb24(yl[x], cbFirst ? first : second, cbFirst ? second : first, t + 3 * x);
        }
    }
}

// (Y0, Cb, Y1, Cr) groups; an odd last pixel takes Cr from the group before.
void yuyvLine(const quint8 *__restrict s, quint8 *__restrict t, int width)
{
    for (int x = 0; x < width; x += 2) {
        const quint8 *g = s + 2 * x;
        const int cb = g[1];
        if (x + 1 < width) {
            yuvToRgb24(g[0], cb, g[3], t + 3 * x);
            yuvToRgb24(g[2], cb, g[3], t + 3 * x + 3);
        } else {
            yuvToRgb24(g[0], cb, x >= 2 ? g[-1] : 128, t + 3 * x);
        }
    }
}

} // namespace

void P::bgr24_to_uyvy422(const VideoPacket &src, VideoPacket &dst)
{
    toPacked422<LayoutBgr24, true>(src, dst);
}

void P::bgr24_to_yuyv422(const VideoPacket &src, VideoPacket &dst)
{
    toPacked422<LayoutBgr24, false>(src, dst);
}

void P::rgb24_to_uyvy422(const VideoPacket &src, VideoPacket &dst)
{
    toPacked422<LayoutRgb24, true>(src, dst);
}

void P::rgb24_to_yuyv422(const VideoPacket &src, VideoPacket &dst)
{
    toPacked422<LayoutRgb24, false>(src, dst);
}

void P::bgr24_to_nv12(const VideoPacket &src, VideoPacket &dst)
{
    to420<LayoutBgr24>(src, dst, Order::CbCr);
}

void P::bgr24_to_nv21(const VideoPacket &src, VideoPacket &dst)
{
    to420<LayoutBgr24>(src, dst, Order::CrCb);
}

void P::rgb24_to_nv12(const VideoPacket &src, VideoPacket &dst)
{
    to420<LayoutRgb24>(src, dst, Order::CbCr);
}

void P::rgb24_to_nv21(const VideoPacket &src, VideoPacket &dst)
{
    to420<LayoutRgb24>(src, dst, Order::CrCb);
}

void P::rgb24_to_yuv420p(const VideoPacket &src, VideoPacket &dst)
{
    to420<LayoutRgb24>(src, dst, Order::CbCr);
}

void P::_0rgb_to_yuv420p(const VideoPacket &src, VideoPacket &dst)
{
    to420<Layout0rgb>(src, dst, Order::CbCr);
}

void P::yuyv422_to_rgb24(const VideoPacket &src, VideoPacket &dst)
{
    packedToPacked(src, dst, yuyvLine);
}

void P::yuv420p_to_rgb24(const VideoPacket &src, VideoPacket &dst)
{
    from420(src, dst, true, Order::CbCr);
}

void P::yvu420p_to_rgb24(const VideoPacket &src, VideoPacket &dst)
{
    from420(src, dst, true, Order::CrCb);
}

void P::nv12_to_rgb24(const VideoPacket &src, VideoPacket &dst)
{
    from420(src, dst, false, Order::CbCr);
}

void P::nv21_to_rgb24(const VideoPacket &src, VideoPacket &dst)
{
    from420(src, dst, false, Order::CrCb);
}
