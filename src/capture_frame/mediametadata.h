#pragma once

#include <QString>

// The metadata the program stamps into the pictures and videos it saves:
// the time of capture and the program that made it (the JPEG writer is
// platform/exif/jpegexifwriter.h).

// Adds metadata to a file just saved, by the type its path names: ".png"
// screenshots get text entries and an "eXIf" chunk, ".jpg" pictures the EXIF
// segment; ".mp4" recordings are only inspected and logged; other types are
// logged as not supported. The file is replaced atomically, so a failure
// leaves it as saved. Returns false only when the file cannot be opened for
// reading and writing.
bool updateMediaMetadata(const QString &path);
