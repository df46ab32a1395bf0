#pragma once

#include <QIcon>
#include <QPixmap>

// The unread counter drawn as a round badge onto the program's icons.
namespace TrayBadge {

// The counter as drawn: at most 99.
int shownCount(int count);
// The tray icon: base at 14, 16, 18, 22, 24, 28, 32 and 48 pixels, each with
// the badge in its top-left corner.
QIcon trayIcon(const QIcon &base, int count);
// The application window icon: appIcon at 96 x 96 pixels times ratio with
// the badge in its bottom-left corner.
QPixmap windowPixmap(const QIcon &appIcon, int count, qreal ratio = 1.0);
// The 48-pixel tray picture of a separate chat icon: base with the badge
// in its bottom-left corner.
QPixmap separateChatPixmap(const QIcon &base, int count);

// What one redraw of the tray sets.
struct Pictures
{
    QIcon tray;
    QIcon window; // the new application window icon; null keeps it
    bool resetWindow = false; // the window icon goes back to the program's
};
struct State
{
    int count = 0; // unread and failed hot keys, not yet capped
    bool badgeShown = false;
    bool separateChatIcon = false;
    qreal windowRatio = 1.0; // the main window's device pixel ratio
};
// base: the tracking or the program icon; appIcon: the program icon.
Pictures pictures(const QIcon &base, const QIcon &appIcon, const State &state);

} // namespace TrayBadge
