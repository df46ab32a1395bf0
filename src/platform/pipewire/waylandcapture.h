#pragma once

#include <QObject>
#include <QPixmap>
#include <QRect>

#include <functional>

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

    // Fills pixmap with the current picture of rect; a failed device makes
    // the binding delete itself and leaves pixmap as it was.
    void grabPixmap(QPixmap &pixmap, const QRect &rect);
    bool hasDevice() const { return m_device != nullptr; }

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

    QObject *m_device = nullptr;
};
