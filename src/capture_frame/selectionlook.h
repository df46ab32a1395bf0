#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>

class QImage;
class QPainter;
class QPixmap;

// The look that the capture window and the region picker share: the shade
// outside the region, its two-colour border and handles, the dark labels
// and the shift of the cross-hair while a region is dragged.
namespace SelectionLook {

// The four rectangles of a frame of `size` around the outline o.
QVector<QRect> shadeRects(const QSize &size, const QRect &o);
// Black at alpha 100 over a frame of `size` outside the outline o; over the
// whole frame when o is null.
void paintShade(QPainter *painter, const QSize &size, const QRect &o);
// White inside, black outside, 2 px each, around the outline o.
void paintBorder(QPainter *painter, const QRect &o);
// The border and eight 9 x 9 handles on the corners and edge midpoints.
void paintHandles(QPainter *painter, const QRect &o);
// The text's bounding rectangle in the label font at `point`.
QRect labelTextRect(const QPoint &point, const QString &text, double scale);
// A rounded dark box 10 x 2 px larger than the text, the text in white.
void drawLabel(QPainter *painter, const QPoint &point, const QString &text, double scale);
// The box of the "W x H" label of a region of `size`: its left 3 px left of
// `point`, its bottom 7 px above it.
QRect sizeLabelRect(const QSize &size, const QPoint &point, double scale);
// The box of the hint label that follows the pointer at (25, -25).
QRect hintArea(const QPoint &pointer, const QString &text, double scale);
// The cross-hair's shift away from the region's corner nearest the pointer.
QPoint crosshairShift(const QRect &selection, const QPoint &pointer);
// A white cross of 3 px lines, arms of half `side`, centred in a square of
// that side and moved by shift.
void paintCrosshair(QPainter *painter, const QSize &side, const QPoint &shift);
// The cross of the pointer while a region is chosen: white where the cross
// lies in a black square of r's size, its pixels the inverted picture of
// frozen under r (window coordinates), transparent elsewhere.
QImage invertedCrosshair(const QPixmap &frozen, const QRect &r, const QPoint &shift);

// What `paint` draws on a transparent frame of `size`.
QImage frameImage(const QSize &size, const std::function<void(QPainter *)> &paint);

} // namespace SelectionLook
