#pragma once

#include <QPoint>
#include <QRect>
#include <QSizeF>

#include <utility>

class QScreen;

QScreen *screenAt(const QPoint &globalPos);
QScreen *primaryScreen();

// The screen's geometry; QRect() for a null screen.
QRect screenGeometry(QScreen *screen);
// Available geometry (without panels); QRect() for a null screen.
QRect screenAvailableGeometry(QScreen *screen);
// Physical size in millimetres; an empty size for a null screen.
QSizeF screenPhysicalSize(QScreen *screen);
QRect screenGeometryAt(const QPoint &globalPos);
QSizeF screenPhysicalSizeAt(const QPoint &globalPos);

// The program draws every screen at scale 1.0.
double screenScaleFactor(QScreen *screen);
std::pair<QScreen *, double> screenWithScaleAt(const QPoint &globalPos);

// The global mouse position. On Wayland sessions the input helper is the
// live source of pointer positions once it reports them: the hub's helper
// cursor source answers first, and QCursor::pos() is the fallback.
QPoint cursorPosition();

// The union of all screens' geometries (null without screens). With log,
// each screen's geometry is written to the debug log.
QRect virtualDesktopGeometry(bool log = false);
// As virtualDesktopGeometry(), counting only screens whose available
// geometry is valid.
QRect usableDesktopGeometry();

// Whether translucent windows show what lies below them: on X11 only while
// a compositing manager owns the screen (its _NET_WM_CM_S<n> selection);
// elsewhere (Wayland, offscreen) always. Without one, a window's transparent
// pixels show black, so a window that wants to look see-through paints the
// frozen desktop under itself instead.
bool translucentWindowsShow();
