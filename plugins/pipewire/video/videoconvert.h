#pragma once

#include "media/videocaps.h"

#include <QVector>

class VideoPacket;

// A direct conversion kernel: writes the pixels of src into dst, a frame of
// the source's size in the kernel's target format (any line alignment).
using VideoConvertFunc = void (*)(const VideoPacket &src, VideoPacket &dst);

struct VideoConvert
{
    VideoCaps::PixelFormat from;
    VideoCaps::PixelFormat to;
    VideoConvertFunc convert;

    // The kernel for (from, to), or null when there is none.
    static VideoConvertFunc find(VideoCaps::PixelFormat from, VideoCaps::PixelFormat to);
};

// Every direct conversion, in search order.
QVector<VideoConvert> initVideoConvertFuncs();
