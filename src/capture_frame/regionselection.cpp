#include "capture_frame/regionselection.h"

#include "capture_frame/drawer/annotationgeometry.h"
#include "core/screenhelpers.h"

#include <QGuiApplication>
#include <QScreen>

#include <utility>

RegionSelection::RegionSelection(DesktopSource desktop)
    : m_desktop(std::move(desktop))
{ }

RegionSelection::Desktop RegionSelection::liveDesktop()
{
    Desktop desktop;
    desktop.virtualDesktop = virtualDesktopGeometry();
    for (QScreen *screen : QGuiApplication::screens())
        desktop.screens.append({screen->geometry(), screen->devicePixelRatio()});
    return desktop;
}

bool RegionSelection::isOutsideScreens(const QRect &r) const
{
    const Desktop desktop = m_desktop();
    return SelectionGeometry::isOutsideScreens(r, desktop.virtualDesktop, desktop.screens);
}

int RegionSelection::edgeHandleAt(const QPoint &p, int s) const
{
    return SelectionGeometry::edgeHandleAt(outline(), p, s);
}

void RegionSelection::press(const QPoint &p)
{
    m_atPress = m_rect;
    m_pressPos = p;
    m_axis = 0;
}

bool RegionSelection::dragTo(const QPoint &pointer, bool square)
{
    const QRect r = SelectionGeometry::dragRegion(m_anchor, pointer, square);
    if (isOutsideScreens(r))
        return false;
    m_rect = r;
    return true;
}

QRect RegionSelection::resizedFor(const QPoint &p) const
{
    return SelectionGeometry::resizedSelection(m_atPress, m_handle, m_pressPos, p);
}

QPoint RegionSelection::axisPinned(const QPoint &p)
{
    m_axis = shiftMoveAxis(m_atPress, m_rect, p - m_pressPos, m_axis);
    return pinnedToAxis(p);
}

QPoint RegionSelection::pinnedToAxis(const QPoint &p) const
{
    QPoint pinned = p;
    if (m_axis == 1)
        pinned.setY(m_pressPos.y());
    else if (m_axis == 2)
        pinned.setX(m_pressPos.x());
    return pinned;
}

bool RegionSelection::moveByTravel()
{
    const QRect moved = m_atPress.translated(m_travel);
    if (isOutsideScreens(moved))
        return false;
    m_rect = moved;
    return true;
}

void RegionSelection::startOver(const QPoint &p)
{
    m_atPress = m_rect;
    m_previous = m_rect;
    m_rect = QRect(p.x(), p.y(), 0, 0);
    m_handle = 0;
}

bool RegionSelection::revertIfSmallerThan(int minimum)
{
    if (m_rect.width() >= minimum && m_rect.height() >= minimum)
        return false;
    m_rect = m_atPress;
    return true;
}
