#pragma once

#include <QRect>

#include <atomic>
#include <functional>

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

    // Registers libavdevice's devices; once per process is enough.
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
    int readUntil(const std::atomic<int> &stop, const std::function<void()> &processEvents,
                  const std::function<void(AVFrame *)> &onFrame);

private:
    AVFormatContext *m_input = nullptr;
    AVCodecContext *m_decoder = nullptr;
    int m_videoStream = -1;
    SwsContext *m_scaler = nullptr;
};
