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
// black picture. One request at a time.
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

private:
    void finish(const QPixmap &picture);

    std::function<QPixmap(const QRect &)> m_x11Grab = &DesktopFreezer::grabX11;
    Done m_done;
    QRect m_desktop;
    int m_timeoutMs = kDefaultWaylandTimeoutMs;
    QTimer *m_timeout;
    QPointer<QFutureWatcher<QPixmap>> m_watcher;
};
