#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The rectangle moved by as little as it takes to lie within the area (an
// empty area leaves it where it is).
QRect keptWithin(QRect rect, const QRect &area);

// Where a pop-up child of the host of that size goes, in host coordinates:
// at the preferred point when it lies wholly within the part of the host on
// the screen that holds the anchor (a global point); else at the fallback
// point when that one does; else at the preferred point kept within.
QPoint placeInside(const QWidget *host, const QPoint &anchor, const QSize &size,
                   const QPoint &preferred, const QPoint &fallback);
