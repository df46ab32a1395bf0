#pragma once

#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QRect>

#include <functional>
#include <memory>

class TavoPipewireInterface;

// What the capture plug-in asks of the program: whether this is a GNOME
// session (its Mutter service then serves the capture instead of the desktop
// portal), and whether PipeWire is to stay set up when a device goes (while
// a timer runs). An empty question is answered with false.
struct WaylandSession
{
    std::function<bool()> isGnome;
    std::function<bool()> keepPipewire;
};

// tavo's binding to the screen-capture plug-in "lib/tavopipewire" on Wayland
// sessions: one-shot screenshots of all screens, and one live capture device
// that the recorders grab frames from.
class WaylandCapture : public QObject
{
    Q_OBJECT

public:
    // Opens a capture device at fps frames per second. Without the plug-in or
    // a device the binding deletes itself at the next turn of the event loop.
    WaylandCapture(int fps, const WaylandSession &session, QObject *parent);
    ~WaylandCapture() override;

    // The device as capture threads hold it, apart from the binding that
    // lives on the GUI thread. Grabs and the binding's deletion take turns:
    // a running grab delays the deletion, and grabs after it find the
    // device gone and leave the pixmap as it was.
    class Grabber
    {
    public:
        // False when the binding is gone or the device failed (the binding
        // then deletes itself); pixmap is then left as it was.
        bool grabPixmap(QPixmap &pixmap, const QRect &rect);

    private:
        friend class WaylandCapture;
        QMutex m_mutex;
        QObject *m_device = nullptr;
        WaylandCapture *m_binding = nullptr;
        bool m_failed = false;
    };

    // Fills pixmap with the current picture of rect; a failed device makes
    // the binding delete itself and leaves pixmap as it was.
    void grabPixmap(QPixmap &pixmap, const QRect &rect);
    // For threads that grab while the GUI thread may delete the binding.
    std::shared_ptr<Grabber> grabber() const { return m_grabber; }
    bool hasDevice() const;

    // All screens composed by position, or a null pixmap. Blocks the calling
    // thread; callable from any thread.
    static QPixmap screenshot(const WaylandSession &session = {});

    // The plug-in file (without suffix); "<program folder>/lib/tavopipewire"
    // unless a test points it elsewhere.
    static void setPluginPath(const QString &path);
    static QString pluginPath();

private:
    static TavoPipewireInterface *pluginInterface();
    // The plug-in calls its questions without checks: none may be empty.
    static WaylandSession answerable(const WaylandSession &session);

    std::shared_ptr<Grabber> m_grabber;
};
