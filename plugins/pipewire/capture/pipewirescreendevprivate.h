#pragma once

#include "media/fracfps.h"
#include "media/videocaps.h"
#include "session/streaminfo.h"
#include "video/videoframepool.h"

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QVector>

#include <pipewire/pipewire.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

class PipewireScreenDev;
class ScreenCastSession;

class PipewireScreenDevPrivate
{
public:
    explicit PipewireScreenDevPrivate(PipewireScreenDev *owner);
    ~PipewireScreenDevPrivate();

    // Where a stream's pictures live: frames copied before a conversion and
    // the 32-bit RGB frames the images are made of. Used on the stream's
    // thread only.
    struct FramePools
    {
        VideoFramePool sources;
        VideoFramePool frames;
    };

    // The listener data of one stream: the device, the stream's place and
    // its frame pools.
    struct StreamSlot
    {
        PipewireScreenDevPrivate *d = nullptr;
        int index = 0;
        pw_stream *stream = nullptr;
        spa_hook listener {};
        bool connected = false;
        FramePools pools;
    };

    PipewireScreenDev *owner;
    ScreenCastSession *session = nullptr;
    QList<StreamInfo> streams;
    pw_thread_loop *loop = nullptr;
    pw_context *context = nullptr;
    pw_core *core = nullptr;
    std::vector<std::unique_ptr<StreamSlot>> streamSlots;
    qint64 deviceId = -1;
    int remoteFd = -1;
    QString gnomeStreamPath;
    bool live = false;
    bool screenshot = false;

    // Guarded by mutex: written on the PipeWire thread, read by composition.
    mutable std::mutex mutex;
    FracFps fps {25, 1};
    QVector<VideoCaps> formats;
    QVector<bool> formatRecorded;
    bool formatsComplete = false;
    bool multipleStreams = false;
    QVector<QImage> images;
    QVector<bool> convert;
    QVector<bool> wanted;
    QVector<bool> firstFrame;

    // Guarded by PipewireGlobals::cv2Mutex.
    bool sessionStarted = false;
    std::chrono::steady_clock::time_point sessionStartedAt;

    // The live-grab cache, guarded by grabMutex.
    std::mutex grabMutex;
    QRect cachedRect;
    QVector<QRect> sources;
    QVector<QPoint> destinations;
    bool ready = false;

    bool initPipewire();
    void destructPipewire();
    void uninitPipewire();

    // Ends the set-up for good and wakes every screenshot waiter.
    void fail(const QString &message);
    void setState(int state);
    int state() const;
    void markSessionStarted();
    // Screenshot mode: waits while pending (without limit until the session
    // has started, then at most the frame time-out).
    void waitForFrames();

    QPixmap composeDesktop() const;
    bool grab(QPixmap &pixmap, const QRect &rect);

    static void streamParamChangedEvent(void *data, uint32_t id, const spa_pod *param);
    static void streamStateChangedEvent(void *data, pw_stream_state old, pw_stream_state state,
                                        const char *error);
    static void streamProcessEvent(void *data);
    static void streamProcessEventScreen(void *data);

    // The picture of a stream buffer in format, converted or only copied,
    // in a buffer from pools; null when the buffer does not hold one. Public
    // for the fuzz target.
    QImage intake(const spa_buffer *buffer, const VideoCaps &format, bool convert,
                  FramePools &pools) const;

private:
    bool connectStream(int index);
    void recordFormat(int index, const spa_pod *param);
    bool takeFrame(StreamSlot *slot);
    void rebuildGrabCache(const QRect &rect, const QVector<QRect> &geometries);
};
