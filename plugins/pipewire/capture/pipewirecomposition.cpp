// The device's state changes, the screenshot wait and the composition of
// the latest images into pictures of the desktop.

#include "capture/pipewireglobals.h"
#include "capture/pipewirescreendev.h"
#include "capture/pipewirescreendevprivate.h"

#include <QDebug>
#include <QPainter>

void PipewireScreenDevPrivate::fail(const QString &message)
{
    if (!message.isEmpty())
        qInfo().noquote() << message;
    setState(PipewireScreenDev::Failed);
}

void PipewireScreenDevPrivate::setState(int state)
{
    std::lock_guard<std::mutex> lock(PipewireGlobals::cv2Mutex);
    if (owner->m_state != PipewireScreenDev::Failed)
        owner->m_state = state;
    PipewireGlobals::cv2.notify_all();
}

int PipewireScreenDevPrivate::state() const
{
    std::lock_guard<std::mutex> lock(PipewireGlobals::cv2Mutex);
    return owner->m_state;
}

void PipewireScreenDevPrivate::markSessionStarted()
{
    std::lock_guard<std::mutex> lock(PipewireGlobals::cv2Mutex);
    sessionStarted = true;
    sessionStartedAt = std::chrono::steady_clock::now();
    PipewireGlobals::cv2.notify_all();
}

// The user may take any time to answer the session's dialog; once the
// session has started, the screens get the frame time-out to deliver.
void PipewireScreenDevPrivate::waitForFrames()
{
    const auto timeout = PipewireGlobals::frameTimeout();
    std::unique_lock<std::mutex> lock(PipewireGlobals::cv2Mutex);
    while (owner->m_state == PipewireScreenDev::Pending) {
        if (!sessionStarted) {
            PipewireGlobals::cv2.wait(lock);
            continue;
        }
        const auto deadline = sessionStartedAt + timeout;
        if (PipewireGlobals::cv2.wait_until(lock, deadline) == std::cv_status::timeout
            && owner->m_state == PipewireScreenDev::Pending) {
            owner->m_state = PipewireScreenDev::Failed;
            qInfo() << "No frames from every screen within" << timeout.count() << "ms";
        }
    }
}

// Every screen at its geometry minus the top-left corner of the union of
// all geometries, so desktops that do not start at (0, 0) and screens
// stacked vertically come out as they are arranged.
QPixmap PipewireScreenDevPrivate::composeDesktop() const
{
    QVector<QImage> latest;
    bool multiple = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        latest = images;
        multiple = multipleStreams;
    }
    if (latest.isEmpty())
        return {};
    if (!multiple)
        return QPixmap::fromImage(latest.first().copy());

    QRect desktop;
    for (int i = 0; i < latest.size() && i < streams.size(); ++i)
        desktop |= streams[i].geometry;
    QImage canvas(desktop.size(), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    for (int i = 0; i < latest.size() && i < streams.size(); ++i)
        painter.drawImage(streams[i].geometry.topLeft() - desktop.topLeft(), latest[i]);
    painter.end();
    return QPixmap::fromImage(canvas);
}

bool PipewireScreenDevPrivate::grab(QPixmap &pixmap, const QRect &rect)
{
    if (state() == PipewireScreenDev::Failed)
        return false;
    std::lock_guard<std::mutex> cacheLock(grabMutex);
    QVector<QImage> latest;
    bool complete = false, multiple = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        latest = images;
        complete = formatsComplete;
        multiple = multipleStreams;
    }
    if (!complete || latest.isEmpty())
        return true;
    if (!ready) {
        for (const QImage &image : latest) {
            if (image.isNull())
                return true;
        }
        ready = true;
    }
    if (!multiple) {
        pixmap = QPixmap::fromImage(latest.first().copy(rect));
        return true;
    }

    if (rect != cachedRect) {
        QVector<QRect> geometries;
        for (const StreamInfo &stream : streams)
            geometries << stream.geometry;
        rebuildGrabCache(rect, geometries);
    }
    QImage canvas(rect.size(), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    for (int i = 0; i < latest.size() && i < sources.size(); ++i) {
        if (!sources[i].isEmpty())
            painter.drawImage(destinations[i], latest[i], sources[i]);
    }
    painter.end();
    pixmap = QPixmap::fromImage(canvas);
    return true;
}

// Each screen's part of the rectangle, in the screen's image coordinates,
// and where it goes in the result. Screens the rectangle misses are no
// longer wanted, so their frames are neither copied nor converted.
void PipewireScreenDevPrivate::rebuildGrabCache(const QRect &rect, const QVector<QRect> &geometries)
{
    sources.clear();
    destinations.clear();
    QVector<bool> meets;
    for (const QRect &geometry : geometries) {
        const QRect part = geometry & rect;
        meets << !part.isEmpty();
        sources << part.translated(-geometry.topLeft());
        destinations << part.topLeft() - rect.topLeft();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (int i = 0; i < meets.size() && i < wanted.size(); ++i)
            wanted[i] = meets[i];
    }
    cachedRect = rect;
}
