#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QString>

// What every cached painter of PixmapUtils shares: the lookup and store in
// the shared pixmap table, key text for its inputs, the blank canvas and the
// centring rule.
namespace PixmapPainting {

// The pixmap cached under key, or a null pixmap.
QPixmap cached(const QString &key);
// Stores a pixmap under key unless noCache or null, and returns it.
QPixmap keep(const QString &key, const QPixmap &pixmap, bool noCache);
// The pixmap cached under key, or else the one paint() makes, stored under
// key unless noCache (a null one is never stored).
template<class Paint> QPixmap cachedOr(const QString &key, bool noCache, Paint paint)
{
    const QPixmap hit = cached(key);
    return hit.isNull() ? keep(key, paint(), noCache) : hit;
}
// A finished canvas as a pixmap with the device pixel ratio.
QPixmap pixmapOf(const QImage &canvas, double ratio = 1.0);

// A premultiplied ARGB image of size pixels filled with transparent.
QImage canvas(const QSize &size, double ratio = 1.0);
// A painter on the canvas with antialiasing on (off when !antialiased).
void begin(QPainter &painter, QImage &canvas, bool antialiased = true);

// Key texts: 0 or 1; a double in the general format with six significant
// digits; #aarrggbb and #rrggbb colour names in lower case.
QString flag(bool value);
QString number(double value);
QString argb(const QColor &color);
QString rgb(const QColor &color);
// A source picture by its cache key; a size as "<width>x<height>".
QString sourceKey(const QPixmap &source);
QString sizeKey(const QSize &size);

// A box centred in area: its left edge is (left + right) / 2 - (width - 1) / 2
// with integer division and right the last column, likewise vertically.
QRect centred(const QRect &area, const QSize &box);

// The device pixel length of a logical length (rounded half away from zero)
// and back.
int toDevice(double logical, double ratio);
int toLogical(int device, double ratio);
QSize toDevice(const QSize &logical, double ratio);
QSize toLogical(const QSize &device, double ratio);

// Whether a device pixel ratio can be painted with (finite and above 0).
bool usableRatio(double ratio);

} // namespace PixmapPainting
