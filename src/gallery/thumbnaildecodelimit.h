#pragma once

#include <QSize>
#include <QtGlobal>

// The largest picture a thumbnail is decoded from. A stored or downloaded
// file may claim any size in its header; beyond this it is not decoded.
namespace ThumbnailDecodeLimit {

constexpr qint64 MaxSourcePixels = 64 * 1024 * 1024;

inline bool fits(const QSize &size)
{
    return size.isValid() && !size.isEmpty()
        && qint64(size.width()) * size.height() <= MaxSourcePixels;
}

} // namespace ThumbnailDecodeLimit
