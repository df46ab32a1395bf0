#pragma once

#include <QPoint>
#include <QRect>
#include <QVector>

// The rules of the capture region that need no window: whether it stays on
// the screens, how a drag or a handle shapes it, and its size in device
// pixels.
namespace SelectionGeometry {

struct Screen
{
    QRect geometry; // logical, global coordinates
    double devicePixelRatio = 1;
};

// Whether the region r (window coordinates; the window's origin is the
// virtual desktop's top-left) leaves the screens. One screen: unless the
// virtual desktop holds all four corners. Several: unless the corners and
// the screens (each sized by its device pixel ratio) meet exactly four
// times, so a corner on two overlapping screens counts twice.
bool isOutsideScreens(const QRect &r, const QRect &virtualDesktop, const QVector<Screen> &screens);

// The region from anchor to the pointer, both included; square on the
// larger travel with `square`. A pointer on the anchor's column or row
// counts as left of or above it.
QRect dragRegion(const QPoint &anchor, const QPoint &pointer, bool square);

// Handles: 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right, 5 left,
// 6 right, 7 top, 8 bottom, 9 the whole region. The region at the press,
// reshaped by the pointer's travel from the press, normalised.
QRect resizedSelection(const QRect &atPress, int handle, const QPoint &pressPos,
                       const QPoint &pointer);

// The first of the handles 1 to 8 whose square of side s on the outline o
// holds p, or 0.
int edgeHandleAt(const QRect &o, const QPoint &p, int s);

// Grows the height, then the width, one pixel at a time until each is even
// in device pixels; the top-left stays. With bounds (the display, in the
// region's coordinates), a side that would grow past the bounds shrinks
// instead, so a region that fits on the display stays on it.
QRect makeDivisibleByTwoAfterDpr(const QRect &r, double dpr, const QRect &bounds = QRect());

QRect toDevicePixels(const QRect &r, double dpr);

} // namespace SelectionGeometry
