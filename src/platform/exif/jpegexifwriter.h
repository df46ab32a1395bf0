#pragma once

#include <QString>

#include <optional>

class QDateTime;
class QIODevice;

// The writer of the EXIF block the program stamps into its JPEG pictures:
// the Software text it is given and the time of the call (or the time given)
// as DateTimeOriginal. All run on the caller's thread and keep no state
// between calls.

// Opens device for reading and writing and rewrites the JPEG it holds so that
// it carries the EXIF block (rewriteJpegExif). A device that cannot be
// opened gives the warning "jpgExif not open" and stays as it was; the
// device is left open for the caller.
void jpgExif(QIODevice *device, const QString &software);

// Rewrites the JPEG held by an open, random-access device in place from
// position 0: every APP1 segment is replaced by the EXIF segment and, when
// the stream had none, one is inserted after each APP0 segment. Returns
// false, with the device untouched, for a device that cannot seek, a stream
// that is no JPEG or is cut short, and an EXIF block that cannot be built;
// also false when the rewritten stream could not be written.
bool rewriteJpegExif(QIODevice *device, const QString &software);

// The same rewrite with the tags given: DateTimeOriginal (in the date-time's
// own time spec), Software and, when given, ImageDescription.
bool rewriteJpegExifTags(QIODevice *device, const QDateTime &dateTimeOriginal,
                         const QString &software,
                         const std::optional<QString> &imageDescription = std::nullopt);
