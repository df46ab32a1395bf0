#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>

#include <functional>

class QTimer;
template<typename T> class QFutureWatcher;

// Takes the picture of the desktop that the capture window freezes. On X11
// the root window is grabbed at once. On Wayland the plug-in's screenshot
// blocks until the desktop portal or Mutter delivers (the portal may ask the
// user first), so it runs on a worker thread and the picture is handed over
// when it arrives; the wait is bounded and a timeout or a failed shot gives a
// black picture. One request at a time. It keeps the picture the window
// shows and notes whether the desktop rectangle changed since the last one.
class DesktopFreezer : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const QPixmap &)>;

    // Long enough for a person to answer the portal's own dialog.
    static constexpr int kDefaultWaylandTimeoutMs = 60000;

    explicit DesktopFreezer(QObject *parent = nullptr);
    ~DesktopFreezer() override;

    // The picture of desktop (the virtual desktop rectangle): now on X11,
    // later on Wayland; done runs on the GUI thread. A request while one is
    // pending is refused (returns false) and done is not called.
    bool request(const QRect &desktop, bool wayland, Done done);
    bool isBusy() const { return bool(m_done); }

    void setWaylandTimeout(int ms) { m_timeoutMs = ms; }
    // Replaces the X11 grab (tests without an X server).
    void setX11Grab(std::function<QPixmap(const QRect &)> grab) { m_x11Grab = std::move(grab); }

    // The X11 grab of the root window over desktop; black when the primary
    // screen or the desktop window is missing.
    static QPixmap grabX11(const QRect &desktop);
    static QPixmap black(const QSize &size);

    // The picture the window shows.
    const QPixmap &picture() const { return m_frozenScreen; }
    void setPicture(const QPixmap &picture) { m_frozenScreen = picture; }
    // A picture of the gallery instead of the desktop: picture (in device
    // pixels) centred on screen (window coordinates) in a window of
    // windowSize at dpr, black around it when it does not fill the window.
    // Returns where it lies, in window coordinates.
    QRect showPicture(const QPixmap &picture, const QSize &windowSize, double dpr,
                      const QRect &screen);
    // The picture filled transparent (the window closes).
    void clearPicture();
    // The window opens over desktop (the virtual desktop rectangle): returns
    // whether it differs from the one at the previous opening (at first: at
    // construction).
    bool noteDesktop(const QRect &desktop);
    bool isDesktopChanged() const { return m_geometryChanged; }

private:
    void finish(const QPixmap &picture);

    std::function<QPixmap(const QRect &)> m_x11Grab = &DesktopFreezer::grabX11;
    Done m_done;
    QRect m_desktop;
    int m_timeoutMs = kDefaultWaylandTimeoutMs;
    QTimer *m_timeout;
    QPointer<QFutureWatcher<QPixmap>> m_watcher;
    QPixmap m_frozenScreen;
    QRect m_lastGrabGeometry;
    bool m_geometryChanged = false;
};
