#pragma once

#include "capture_frame/selectiongeometry.h"

#include <QPoint>
#include <QRect>
#include <QVector>

#include <functional>

// The region of the capture window without the window: its rectangle, the
// press that a drag, a move or a handle starts from, and the rule that a
// region never leaves the screens. Coordinates are the window's, whose
// origin is the virtual desktop's top-left.
class RegionSelection
{
public:
    struct Desktop
    {
        QRect virtualDesktop;
        QVector<SelectionGeometry::Screen> screens;
    };
    using DesktopSource = std::function<Desktop()>;

    // Handles as SelectionGeometry has them: 1 to 8 corners and edges, 9 the
    // whole region, 0 none.
    static constexpr int kWhole = 9;

    // desktop gives the screens at the time of asking (they may change
    // while the window is open).
    explicit RegionSelection(DesktopSource desktop = liveDesktop);

    // The screens of this session.
    static Desktop liveDesktop();
    bool isOutsideScreens(const QRect &r) const;

    // The address stays while this object lives (the pixelator clips to it).
    const QRect &rect() const { return m_rect; }
    void setRect(const QRect &r) { m_rect = r; }
    // The region grown by 2 pixels on every side.
    QRect outline() const { return m_rect.adjusted(-2, -2, 2, 2); }

    int handle() const { return m_handle; }
    void setHandle(int handle) { m_handle = handle; }
    bool isResizeHandle() const { return m_handle >= 1 && m_handle <= 8; }
    // The corner or edge handle of side s under p, or 0.
    int edgeHandleAt(const QPoint &p, int s) const;

    // A press at p: the region and the pointer that later moves start from.
    void press(const QPoint &p);
    const QRect &atPress() const { return m_atPress; }
    QPoint pressPos() const { return m_pressPos; }
    // The corner that a new region is dragged from.
    void setAnchor(const QPoint &p) { m_anchor = p; }

    // The region from the anchor to the pointer (square with `square`);
    // false, and the region kept, where that would leave the screens.
    bool dragTo(const QPoint &pointer, bool square);
    // The region at the press reshaped by the handle for the pointer at p.
    QRect resizedFor(const QPoint &p) const;
    // With Shift held while the whole region moves, the move keeps to the
    // axis of the larger travel: the pointer pinned to it. The axis chosen
    // (1 horizontal, 2 vertical, 0 none yet) stays for the press.
    QPoint axisPinned(const QPoint &p);
    // The pointer pinned to the axis already chosen.
    QPoint pinnedToAxis(const QPoint &p) const;
    int axis() const { return m_axis; }

    // The pointer's travel since the press, as moves report it.
    void resetTravel() { m_travel = QPoint(); }
    void addTravel(const QPoint &d) { m_travel += d; }
    // Moves the region at the press by the travel unless that leaves the
    // screens; whether it moved.
    bool moveByTravel();

    // A click outside a video region starts a new one at p; the old one
    // comes back if the new one stays too small.
    void startOver(const QPoint &p);
    void restorePrevious() { m_rect = m_previous; }
    // A region under minimum on either side goes back to the one at the
    // press; whether it did.
    bool revertIfSmallerThan(int minimum);

    // The last region recorded, offered again for the next video.
    const QRect &lastVideoArea() const { return m_lastVideoArea; }
    void setLastVideoArea(const QRect &area) { m_lastVideoArea = area; }

private:
    DesktopSource m_desktop;
    QRect m_rect;
    QRect m_atPress;
    QRect m_previous;
    QRect m_lastVideoArea;
    QPoint m_anchor;
    QPoint m_pressPos;
    QPoint m_travel;
    int m_handle = 0;
    int m_axis = 0;
};
