#include "video/videopacketprivate.h"

#include "media/videoformat.h"
#include "video/videoframepool.h"

#include <limits>

VideoPacket VideoPacketPrivate::makeTarget(const VideoPacket &src, VideoCaps::PixelFormat format,
                                           int align, VideoFramePool *pool)
{
    VideoCaps caps(src.d->caps);
    caps.setFormat(format);
    caps.setAlign(align);
    VideoPacket target;
    const size_t size = caps.pictureSize();
    if (size > size_t(std::numeric_limits<int>::max() - 64))
        return target;
    target.d->caps = caps;
    target.d->buffer = pool ? pool->take(int(size)) : QByteArray(int(size), Qt::Uninitialized);
    target.copyMetadata(src);

    // Kernels write every pixel byte; only alignment padding needs clearing.
    const VideoFormat &row = VideoFormat::byFormat(format);
    for (int plane = 0; plane < caps.planes(); ++plane) {
        const size_t used = (size_t(row.planeBits[plane]) * size_t(caps.width()) + 7) / 8;
        if (caps.bytesPerLine(plane) > used) {
            target.d->buffer.fill(0);
            break;
        }
    }
    return target;
}

const VideoCaps &VideoPacketPrivate::capsOf(const VideoPacket &frame)
{
    return frame.d->caps;
}

PlaneView VideoPacketPrivate::plane(const VideoPacket &frame, int plane)
{
    const VideoCaps &caps = frame.d->caps;
    if (plane < 0 || plane >= caps.planes())
        return {};
    auto *data = reinterpret_cast<const quint8 *>(frame.d->buffer.constData());
    const size_t end
        = std::min(caps.planeOffset(plane) + caps.planeSize(plane), size_t(frame.d->buffer.size()));
    if (caps.planeOffset(plane) >= end)
        return {};
    return {const_cast<quint8 *>(data) + caps.planeOffset(plane), caps.bytesPerLine(plane),
            end - caps.planeOffset(plane)};
}

PlaneView VideoPacketPrivate::plane(VideoPacket &frame, int plane)
{
    frame.d->buffer.detach();
    return VideoPacketPrivate::plane(static_cast<const VideoPacket &>(frame), plane);
}
