#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where the main window goes on the screens there are. Pure functions over
// screen rectangles, so that every screen arrangement can be tested.
namespace WindowPlacement {

// The index in screens (their geometries) of the screen at the rectangle's
// centre; when none holds it, of the screen at its top-left, top-right,
// bottom-left, then bottom-right corner; else primary.
int screenIndexForRect(const QRect &rect, const QList<QRect> &screens, int primary);

// rect moved into area: first down or right by what sticks out above or to
// the left, then up or left by what sticks out below or to the right, and
// finally clipped to area.
QRect fitRectToArea(const QRect &rect, const QRect &area);

// A rectangle of size: centred on primaryArea when given is null, else at
// given's top-left corner.
QRect defaultRect(const QRect &given, const QSize &size, const QRect &primaryArea);

// A window of size centred on a screen (origin plus half the screen, minus
// half the window).
QRect centredOn(const QRect &screen, const QSize &size);

} // namespace WindowPlacement
