#pragma once

#include <QByteArray>
#include <QImage>

// A picture as its bare pixels: width and height (32-bit, little-endian),
// then the rows of 32-bit premultiplied ARGB pixels in the byte order of
// the machine, without padding. Reading it back is a copy, where a PNG
// would have to be inflated and unfiltered first.
QByteArray encodeRawImage(const QImage &image);
// Null when the bytes are not such a picture (wrong length, no size, more
// than 4096 pixels a side).
QImage decodeRawImage(const QByteArray &bytes);
