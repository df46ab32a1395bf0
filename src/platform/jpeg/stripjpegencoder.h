#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>

class StripWorkers;

// A baseline JPEG (4:2:0, standard tables, JFIF header) encoded in
// horizontal strips on several threads. Each strip is a restart interval of
// the one stream, so the strips are independent and the stream decodes to
// the same pixels as one encoded in one go; any decoder reads it.
namespace StripJpegEncoder {

// Called on a strip's thread before the strip is encoded, with its rows
// (top, then count); it may fill those rows of the image.
using PrepareRows = std::function<void(int top, int rows)>;

// The image (any format; 32-bit RGB is read as it is) at quality 1-100,
// in up to maxStrips strips (0: as many as run at once, on the global
// thread pool one per processor and at most 8), on workers or without
// them on the global thread pool. Empty on failure, with a warning.
// prepare, when given, runs for each strip before it is encoded (with one
// call for the whole image in one strip); it needs a 32-bit RGB image,
// whose rows it may write.
QByteArray encode(const QImage &image, int quality, int maxStrips = 0,
                  const PrepareRows &prepare = {}, StripWorkers *workers = nullptr);

// The rows of each strip of a picture of that size (the last strip may
// have fewer); the whole height when it is encoded in one strip.
int stripRows(const QSize &size, int maxStrips = 0, const StripWorkers *workers = nullptr);

} // namespace StripJpegEncoder
