#pragma once

#include "widgets/animationclock.h"

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>

class NoticeBubble;
class QMenu;
class QWidget;

// The main window's tray icon with its menu, the unread badge painted onto
// it and its blink, the watchdog that re-shows a lost icon, the notices
// beside the tray, and the window title with the tray tooltip.
//
// The session tells whether a main form exists (the tray keeps its last
// picture without one) and its worked seconds. The timers run on an
// animation clock, the monotonic one unless a test sets its own.
class TrayControl : public QObject
{
    Q_OBJECT

public:
    struct Session
    {
        std::function<bool()> present;
        std::function<int()> todaySeconds;
        std::function<int()> monthSeconds;
    };

    // Icon, menu and bubble are children of the window, which also takes
    // the title.
    TrayControl(QWidget *window, Session session);

    // The clock must outlive the control, or be replaced first.
    void setClock(AnimationClock *clock);

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }
    int notificationCount() const { return m_notificationCount; }
    bool isBadgeShown() const { return m_badgeShown; }
    bool isBlinking() const { return m_blinkTimer.isActive(); }

    // Stores a new count; false when it was already stored.
    bool setNotificationCount(int count);
    // Clears the badge and (re)starts the 5 s blink of 500 ms flips.
    void startBlink();
    // Shows the icon and starts the watchdog once for the window's life.
    void showIcon();
    // Starts the watchdog's second anew, from now. Called when the timer's
    // one-second tick starts: begun together, the two timers fall due in
    // the same wake-up, not in one each.
    void restartWatchdog();
    void updateIcon();
    void updateTitle();
    // From the destructor of the window on, the icon is not redrawn.
    void close();

private:
    void onBlinkTimeout();
    void onBlinkEnd();
    void checkIcon();

    QWidget *m_window;
    Session m_session;
    QIcon m_appIcon;
    QIcon m_trackingIcon;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    NoticeBubble *m_noticeBubble = nullptr;
    int m_notificationCount = 0;
    bool m_badgeShown = false;
    bool m_closing = false;
    ClockTimer m_blinkTimer;
    ClockTimer m_blinkEndTimer;
    // Re-shows a tray icon that the desktop lost.
    ClockTimer m_watchdog;
};
