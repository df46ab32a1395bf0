#pragma once

#include <QPoint>
#include <QRect>

// Plane geometry shared by the annotation objects.

// Distance from p to the segment a-b: 0 on an end point, the distance to the
// point for a segment of length 0, the distance to the nearer end when the
// foot of the perpendicular falls outside the segment.
double pointToSegmentDistance(const QPointF &p, const QPointF &a, const QPointF &b);

// The normalised rectangle, widened to at least one pixel in each direction.
QRect atLeastOnePixel(const QRect &rect);

// The end point at the distance of `free` from `fixed`, turned to the nearest
// multiple of 45 degrees measured clockwise from straight up.
QPoint snapToEighthTurn(const QPoint &fixed, const QPoint &free);

// The Shift axis lock of a dragged rectangle: `start` is where it lay at the
// press, `now` where it lies now and `travel` the pointer's travel since the
// press. While `now` meets `start` grown on every side by as many of its
// widths and heights as `now` has moved away horizontally (or, with no
// whole width, vertically), the axis is chosen again: 1 (horizontal) when
// the horizontal travel is the larger, else 2 (vertical). Elsewhere `axis`
// is kept.
int shiftMoveAxis(const QRect &start, const QRect &now, const QPoint &travel, int axis);
