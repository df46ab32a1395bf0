#pragma once

#include <QRect>
#include <QVector>

#include <optional>

// Where the capture window puts its controls: the desktop work area that
// the window manager publishes, and the strip of the region that the
// recording tool bar spans. Pure rules over rectangles, and the one read of
// the X server's root property.
namespace ControlsPlacement {

// The y and height of the work area: the second and fourth of the root
// window's "_NET_WORKAREA" numbers. Nothing when the session is not X11 or
// the property is missing or holds fewer than four 32-bit numbers. One
// round trip to the X server; it never waits on another program.
struct WorkArea
{
    int y = 0;
    int height = 0;
};
std::optional<WorkArea> readRootWorkArea();

// The available geometry a of a screen corrected by the work area, for the
// controls position p (0 top left, 1 top right, 2 bottom left, 3 bottom
// right). A top panel (y >= 6) moves the top of a top position down, a
// bottom panel ends a bottom position above it; an area taller than a
// leaves a.
QRect adjustedAvailable(const QRect &a, const WorkArea &workArea, int position);

struct Screen
{
    QRect geometry;
    QRect available;
};

struct RecordArea
{
    QRect area; // window coordinates
    bool inside = false; // the bar must go inside the region
};

// The part of the region (window coordinates; the window's top-left is at
// origin on the desktop) along whose bottom the recording tool bar goes,
// and whether the bar must lie inside the region. t is the room the bar
// needs below the region, lift how far each screen is lifted for the bar.
RecordArea recordControlsArea(const QRect &selection, const QPoint &origin, const QSize &windowSize,
                              const QVector<Screen> &screens, int t, int lift);

} // namespace ControlsPlacement
