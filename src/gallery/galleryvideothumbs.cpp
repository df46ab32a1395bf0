#include "gallery/galleryvideothumbs.h"

#include "gallery/cachethumbnails.h"
#include "recording/videothumbnailer.h"

#include <utility>

GalleryVideoThumbs::GalleryVideoThumbs(QObject *parent)
    : QObject(parent)
{ }

GalleryVideoThumbs::~GalleryVideoThumbs()
{
    stop();
}

void GalleryVideoThumbs::request(const QString &path, int index)
{
    if (running() >= MaxRunning) {
        m_queue.insert(path, index);
        return;
    }
    start(path, index);
}

void GalleryVideoThumbs::startNext()
{
    if (m_queue.isEmpty() || running() >= MaxRunning)
        return;
    const QString path = m_queue.firstKey();
    const int index = m_queue.take(path);
    start(path, index);
}

void GalleryVideoThumbs::stop()
{
    // A thumbnailer's destructor stops its thread and waits for it.
    const auto running = std::exchange(m_thumbnailers, {});
    for (const QPointer<VideoThumbnailer> &thumbnailer : running) {
        if (thumbnailer) {
            thumbnailer->disconnect(this);
            delete thumbnailer;
        }
    }
    m_running = 0;
}

void GalleryVideoThumbs::start(const QString &path, int index)
{
    auto *thumbnailer = new VideoThumbnailer;
    m_thumbnailers.insert(path, thumbnailer);
    ++m_running;
    QPointer<CacheThumbnails> cache = m_cache;
    QPointer<GalleryVideoThumbs> self = this;
    // The frame is stored on the thumbnailer's thread; the owner is told on
    // this one, without the frame: a full-size frame freed here held the
    // window for milliseconds.
    connect(
        thumbnailer, &VideoThumbnailer::thumbnailReady, thumbnailer,
        [path, index, cache, self](const QImage &image, const QString &name, bool isGray) {
            if (!isGray && cache)
                cache->writeVideoThumbs(path, name, image);
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self, [self, path, index] { emit self->stored(path, index); },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    // Deleted once its thread has ended: deleting it before made this
    // thread wait for the rest of the run on its low-priority thread.
    connect(thumbnailer, &QThread::finished, thumbnailer, &QObject::deleteLater);
    connect(thumbnailer, &QObject::destroyed, this, [this, path] {
        m_thumbnailers.remove(path);
        m_running = qMax(0, m_running - 1);
        startNext();
    });
    thumbnailer->requestThumbnail(path);
}
