#pragma once

#include "media/packetmetadata.h"
#include "media/videocaps.h"
#include "video/videopacket.h"

#include <QByteArray>

#include <algorithm>

class VideoFramePool;

// A plane of a frame's buffer: its first byte, its bytes per line and its
// size. The last line of a plane whose height divisor does not divide the
// picture height is cut short; avail() tells how much of a line exists.
struct PlaneView
{
    quint8 *data = nullptr;
    size_t stride = 0;
    size_t size = 0;

    quint8 *line(int l) const { return data + size_t(l) * stride; }
    size_t avail(int l) const
    {
        const size_t offset = size_t(l) * stride;
        return offset >= size ? 0 : std::min(stride, size - offset);
    }
};

class VideoPacketPrivate
{
public:
    VideoCaps caps;
    QByteArray buffer;
    PacketMetadata meta;

    // The frame a kernel writes: the source's caps in format and align, a
    // buffer of their picture size (padding bytes zeroed), new or from pool,
    // and the source's timing. Empty when no buffer can hold the picture.
    static VideoPacket makeTarget(const VideoPacket &src, VideoCaps::PixelFormat format, int align,
                                  VideoFramePool *pool);
    static const VideoCaps &capsOf(const VideoPacket &frame);
    static PlaneView plane(const VideoPacket &frame, int plane);
    static PlaneView plane(VideoPacket &frame, int plane);

    // Byte reordering into 24- and 32-bit RGB.
    static void bgr24_to_rgb24(const VideoPacket &src, VideoPacket &dst);
    static void rgb24_to_bgr24(const VideoPacket &src, VideoPacket &dst);
    static void bgr24_to_0bgr(const VideoPacket &src, VideoPacket &dst);
    static void rgb24_to_0bgr(const VideoPacket &src, VideoPacket &dst);
    static void bgr24_to_0rgb(const VideoPacket &src, VideoPacket &dst);
    static void rgb24_to_0rgb(const VideoPacket &src, VideoPacket &dst);
    static void bgr0_to_0rgb(const VideoPacket &src, VideoPacket &dst);
    static void argb_to_0rgb(const VideoPacket &src, VideoPacket &dst);
    static void abgr_to_0rgb(const VideoPacket &src, VideoPacket &dst);
    static void _0bgr_to_0rgb(const VideoPacket &src, VideoPacket &dst);

    // 16-bit packing.
    static void bgr24_to_rgb565le(const VideoPacket &src, VideoPacket &dst);
    static void bgr24_to_rgb555le(const VideoPacket &src, VideoPacket &dst);
    static void bgr24_to_bgr565le(const VideoPacket &src, VideoPacket &dst);
    static void bgr24_to_bgr555le(const VideoPacket &src, VideoPacket &dst);
    static void rgb24_to_rgb565le(const VideoPacket &src, VideoPacket &dst);
    static void rgb24_to_rgb555le(const VideoPacket &src, VideoPacket &dst);
    static void rgb24_to_bgr565le(const VideoPacket &src, VideoPacket &dst);
    static void rgb24_to_bgr555le(const VideoPacket &src, VideoPacket &dst);

    // Alpha and filler bytes into 24-bit RGB.
    static void rgba_to_rgb24(const VideoPacket &src, VideoPacket &dst);
    static void rgbap_to_rgb24(const VideoPacket &src, VideoPacket &dst);
    static void rgb0_to_rgb24(const VideoPacket &src, VideoPacket &dst);
    static void _0bgr_to_rgb24(const VideoPacket &src, VideoPacket &dst);
    static void bgr0_to_rgb24(const VideoPacket &src, VideoPacket &dst);

    // RGB into YUV.
    static void bgr24_to_uyvy422(const VideoPacket &src, VideoPacket &dst);
    static void bgr24_to_yuyv422(const VideoPacket &src, VideoPacket &dst);
    static void rgb24_to_uyvy422(const VideoPacket &src, VideoPacket &dst);
    static void rgb24_to_yuyv422(const VideoPacket &src, VideoPacket &dst);
    static void bgr24_to_nv12(const VideoPacket &src, VideoPacket &dst);
    static void bgr24_to_nv21(const VideoPacket &src, VideoPacket &dst);
    static void rgb24_to_nv12(const VideoPacket &src, VideoPacket &dst);
    static void rgb24_to_nv21(const VideoPacket &src, VideoPacket &dst);
    static void rgb24_to_yuv420p(const VideoPacket &src, VideoPacket &dst);
    static void _0rgb_to_yuv420p(const VideoPacket &src, VideoPacket &dst);

    // YUV into RGB.
    static void yuyv422_to_rgb24(const VideoPacket &src, VideoPacket &dst);
    static void yuv420p_to_rgb24(const VideoPacket &src, VideoPacket &dst);
    static void yvu420p_to_rgb24(const VideoPacket &src, VideoPacket &dst);
    static void nv12_to_rgb24(const VideoPacket &src, VideoPacket &dst);
    static void nv21_to_rgb24(const VideoPacket &src, VideoPacket &dst);
};
