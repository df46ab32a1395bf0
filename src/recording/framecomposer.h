#pragma once

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QRect>

#include <atomic>
#include <functional>

struct AVFrame;
struct SwsContext;

using RecorderClicks = QList<QPair<qint64, QPoint>>;

// One captured frame of the screen recorder, handed by value from its
// capture thread to its encoder thread. All defaults: the end of the input.
struct RecorderFrameData
{
    qint64 ts = -1; // milliseconds since the recording's start time
    QPoint cursorPos; // relative to rect, minus (2, 2)
    qint64 frameIndex = -1;
    qint64 pressFrameIndex = -1;
    qint64 releaseFrameIndex = -1;
    bool mouseDown = false;
    RecorderClicks clicks; // (capture ts of the press, desktop position)
    QRect rect; // capture rectangle, relative to the desktop's top-left
    AVFrame *avFrame = nullptr; // decoded x11grab frame; the receiver frees it
    QImage image; // grabbed picture of the other sources

    bool isEndMarker() const { return avFrame == nullptr && image.isNull(); }
};
Q_DECLARE_METATYPE(RecorderFrameData)

// Turns the captured frames of one recording into the images the encoder
// gets: drops the first few and the late ones, cuts the recording
// rectangle out of device frames, and paints the click ripples and the
// cursor. Lives on the recorder's encoder thread; only setStartTime() may
// be called from the capture thread.
class FrameComposer
{
public:
    // Milliseconds since the epoch.
    using Clock = std::function<qint64()>;

    struct Recording
    {
        int fps = 30;
        double dpr = 1.0;
        // Device frames show this whole area (relative to the desktop's
        // top-left corner) and the rectangle is cut out of them; else they
        // show just the rectangle.
        bool wholeDesktop = false;
        // The desktop (union of the screens) when the recording started.
        QRect desktop;
        // Converts device frames to BGR0; null when they are BGR0 already.
        SwsContext *scaler = nullptr;
    };

    struct Effects
    {
        int fps = 30; // the frame rate setting of the moment
        bool clickRipple = false;
        bool cursorJump = false;
    };

    static constexpr int framesToSkip = 4;

    explicit FrameComposer(Clock clock = {});

    void setCursor(const QPixmap &cursor) { m_cursor = cursor; }
    // Forgets the previous recording (skip counter, first kept frame).
    void begin(const Recording &recording);
    void setStartTime(qint64 startTime) { m_startTime.store(startTime); }

    // Composes `frame`: true with the time stamp (from the first kept frame)
    // and the image when the frame is to be encoded, false when it is
    // dropped. Frees the frame's device frame in every case. Not for the end
    // marker.
    bool compose(RecorderFrameData &frame, const Effects &effects, qint64 *ts, QImage *image);

    // The cursor's scale for the press and release bounce, before the
    // screen factor: 1 before the first press of the recording.
    static float cursorJumpScale(const RecorderFrameData &frame, int fps);

    qint64 skippedFrames() const { return m_skipped; }

private:
    // The device frame as an image; it may take the frame over (then
    // frame.avFrame is null and the image frees it).
    QImage deviceImage(RecorderFrameData &frame) const;
    void paintOverlays(QImage &image, const RecorderFrameData &frame, const Effects &effects) const;

    Clock m_clock;
    Recording m_recording;
    QPixmap m_cursor;
    std::atomic<qint64> m_startTime {-1};
    qint64 m_skipped = 0;
    qint64 m_firstKeptTs = -1;
};
