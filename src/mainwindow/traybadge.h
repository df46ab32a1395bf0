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
// The application window icon: appIcon at 96 x 96 with the badge in its
// bottom-left corner.
QPixmap windowPixmap(const QIcon &appIcon, int count);

} // namespace TrayBadge
