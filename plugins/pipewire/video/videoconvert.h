#pragma once

#include "media/videocaps.h"

#include <QVector>

class VideoPacket;

// A direct conversion kernel: the source frame and the line alignment of the
// result in, the converted frame out.
using VideoConvertFunc = VideoPacket (*)(const VideoPacket &src, int align);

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
