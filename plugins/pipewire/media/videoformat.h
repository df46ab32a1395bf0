#pragma once

#include "media/videocaps.h"

#include <QVector>

// One row of the pixel-format table: how a pixel format lays out in memory.
struct VideoFormat
{
    VideoCaps::PixelFormat format;
    int bpp; // significant bits per pixel
    quint32 fourCC; // four code bytes, the first most significant; 0 for none
    QVector<int> planeBits; // stored bits per picture pixel, per plane
    QVector<int> planeHeightDivisors; // a plane has height / divisor lines

    // Every known format, Format_none first. Built once, read-only.
    static const QVector<VideoFormat> &formats();

    // The row of format; the Format_none row for a format without a row.
    static const VideoFormat &byFormat(VideoCaps::PixelFormat format);
};
