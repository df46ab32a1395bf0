#pragma once

#include "recording/framecomposer.h"

#include <QRect>
#include <QThread>

#include <atomic>
#include <functional>

// What a recorder's capture thread knows of one recording: the rectangle,
// the frame counter and the mouse (the frames of the last press inside the
// rectangle and of the last release, the clicks whose ripples still run).
// begin() runs before the capture thread starts; everything else on that
// thread only.
class CaptureTrack
{
public:
    // rect: relative to the desktop's top-left corner, which is `desktop`'s.
    // The first frame's time (ms since the epoch) goes to `started`.
    void begin(const QRect &rect, const QRect &desktop, int fps,
               std::function<void(qint64)> started);
    // -1 until the first frame.
    qint64 startTime() const { return m_startTime; }

    QRect rect() const { return m_rect; }
    void setRect(const QRect &rect) { m_rect = rect; }
    QRect desktop() const { return m_desktop; }

    // A frame captured now, without its picture: time stamp since the
    // start, indexes, rectangle, clicks, mouse-down flag and cursor
    // position; forgets clicks whose ripple has run out.
    RecorderFrameData capturedNow();
    // A press counts only inside the rectangle; a release anywhere.
    void press();
    void release();

    // 1000 / fps in whole milliseconds (66, 33 and 16 for 15, 30 and 60).
    static int periodMs(int fps) { return 1000 / qMax(1, fps); }
    // Calls `frame` once per period of fps until `stop` is set, sleeping
    // for what is left of each period.
    static void pollEveryPeriod(const std::atomic<int> &stop, int fps,
                                const std::function<void()> &frame);

private:
    QRect m_rect;
    QRect m_desktop;
    int m_fps = 30;
    qint64 m_frameCounter = 0;
    qint64 m_pressFrameIndex = -1;
    qint64 m_releaseFrameIndex = -1;
    bool m_mouseDown = false;
    RecorderClicks m_clicks;
    qint64 m_latestTs = 0;
    qint64 m_startTime = -1;
    std::function<void(qint64)> m_started;
};

// The frames on their way from a capture thread to its encoder thread: at
// most `limit` at a time, so that a slow encoder cannot pile up pictures;
// further ones are dropped and counted.
class FrameHandOver
{
public:
    static constexpr int limit = 3;

    void reset()
    {
        m_inFlight = 0;
        m_dropped = 0;
    }
    // Capture thread: false when the frame is to be dropped.
    bool admit()
    {
        if (m_inFlight.load() >= limit) {
            ++m_dropped;
            return false;
        }
        ++m_inFlight;
        return true;
    }
    // The end marker always goes.
    void admitAlways() { ++m_inFlight; }
    // Encoder thread, for every frame received.
    void received() { --m_inFlight; }
    qint64 dropped() const { return m_dropped.load(); }

private:
    std::atomic<int> m_inFlight {0};
    std::atomic<qint64> m_dropped {0};
};

// A thread that runs one function, without an event loop of its own: it
// ends when the function returns. Events posted to its objects are
// delivered while the function processes them.
class FunctionThread : public QThread
{
public:
    FunctionThread(std::function<void()> body, QObject *parent = nullptr)
        : QThread(parent)
        , m_body(std::move(body))
    { }

protected:
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};
