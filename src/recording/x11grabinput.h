#pragma once

#include <QRect>

#include <atomic>
#include <functional>
#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct SwsContext;

// The "x11grab" device of libavdevice on the default display: opened on
// the GUI thread, read and decoded on a capture thread, closed by whoever
// owns the recording once the reading has ended.
class X11GrabInput
{
public:
    X11GrabInput() = default;
    X11GrabInput(const X11GrabInput &) = delete;
    X11GrabInput &operator=(const X11GrabInput &) = delete;
    ~X11GrabInput() { close(); }

    // Registers libavdevice's devices; open() does it first.
    static void registerDevices();

    // Opens `area` (X screen coordinates) at fps frames per second. A
    // failure prints its line on standard output, leaves the input closed
    // and returns false. Device frames that are not BGR0 get a scaler to
    // BGR0 at the area's size times dpr.
    bool open(const QRect &area, int fps, double dpr);
    void close();
    bool isOpen() const { return m_input != nullptr; }
    SwsContext *scaler() const { return m_scaler; }

    // Reads until `stop` is set or the device fails, calling `processEvents`
    // before each packet and handing every decoded frame to `onFrame`,
    // which owns it. Returns 0 when stopped, else the libav code that ended
    // the reading (a read error or the decoder refusing a packet).
    // x11grab gives each picture alive at a time a shared memory segment of
    // its own and keeps every segment it made until it is closed. With
    // `pictureWaitMs` above 0 a grab first waits up to that long for the
    // frames handed out before to be freed (on any thread), so that one
    // segment serves while the frames are let go in time.
    int readUntil(const std::atomic<int> &stop, const std::function<void()> &processEvents,
                  const std::function<void(AVFrame *)> &onFrame, int pictureWaitMs = 0);
    // Grabs of the last reading that began while a frame handed out before
    // was still alive (the wait ran out).
    qint64 grabsWithPictureHeld() const { return m_grabsWithPictureHeld.load(); }

private:
    AVFormatContext *m_input = nullptr;
    AVCodecContext *m_decoder = nullptr;
    int m_videoStream = -1;
    SwsContext *m_scaler = nullptr;
    std::atomic<qint64> m_grabsWithPictureHeld {0};
};
