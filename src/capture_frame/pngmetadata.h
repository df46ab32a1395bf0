#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The PNG side of the metadata writer.
namespace pngmetadata {

// The picture in bytes re-encoded in the format named by suffix (the file's
// suffix), carrying the program's text entries "CreationTime", "Software",
// "OS", "Comment" and, where the writer supports it, "Description". The
// bytes as given when they hold no readable picture or the writer fails.
QByteArray withTextEntries(const QByteArray &bytes, const QString &suffix, const QDateTime &now);

// Inserts an "eXIf" chunk holding tiff directly after the IHDR chunk and
// logs the chunks. False, with png unchanged, when png is no PNG (the
// signature check is logged) or has no complete IHDR chunk.
bool insertExifChunk(QByteArray &png, const QByteArray &tiff);

} // namespace pngmetadata
