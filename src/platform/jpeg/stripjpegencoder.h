#pragma once

#include <QByteArray>
#include <QImage>

// A baseline JPEG (4:2:0, standard tables, JFIF header) encoded in
// horizontal strips on several threads. Each strip is a restart interval of
// the one stream, so the strips are independent and the stream decodes to
// the same pixels as one encoded in one go; any decoder reads it.
namespace StripJpegEncoder {

// The image (any format; 32-bit RGB is read as it is) at quality 1-100,
// in up to maxStrips strips (0: one per processor, at most 8). Empty on
// failure, with a warning.
QByteArray encode(const QImage &image, int quality, int maxStrips = 0);

} // namespace StripJpegEncoder
