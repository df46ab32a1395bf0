#pragma once

#include <QString>

class QIODevice;

// The one writer of the metadata the program stamps into the pictures and
// videos it makes: the time of capture and the program that made it. All
// three run on the caller's thread and keep no state between calls.

// Opens device for reading and writing and rewrites the JPEG it holds so that
// it carries the program's EXIF block (rewriteJpegExif). A device that cannot
// be opened gives the warning "jpgExif not open" and stays as it was; the
// device is left open for the caller.
void jpgExif(QIODevice *device);

// Rewrites the JPEG held by an open, random-access device in place from
// position 0: every APP1 segment is replaced by the program's EXIF segment
// and, when the stream had none, one is inserted after each APP0 segment.
// Returns false, with the device untouched, for a device that cannot seek, a
// stream that is no JPEG or is cut short, and an EXIF block that cannot be
// built; also false when the rewritten stream could not be written.
bool rewriteJpegExif(QIODevice *device);

// Adds metadata to a file just saved, by the type its path names: ".png"
// screenshots get text entries and an "eXIf" chunk, ".jpg" pictures the EXIF
// segment; ".mp4" recordings are only inspected and logged; other types are
// logged as not supported. The file is replaced atomically, so a failure
// leaves it as saved. Returns false only when the file cannot be opened for
// reading and writing.
bool updateMediaMetadata(const QString &path);
