#pragma once

#include "gallery/thumbnaildecodelimit.h"

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QMutex>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <mutex>

class QImageReader;
class ThumbnailNotifier;

// Renders the gallery's square thumbnails on two threads of its own, never
// on the GUI thread, and keeps the rendered images within a byte budget,
// least recently used out. One for the process, which the hub holds beside
// the tables its jobs read (shared()); callable from any thread. Each
// finished job is reported through ThumbnailNotifier.
class ThumbnailRenderPool
{
public:
    static constexpr qint64 DefaultBudget = 64 * 1024 * 1024;
    static constexpr qint64 MaxSourcePixels = ThumbnailDecodeLimit::MaxSourcePixels;

    ThumbnailRenderPool();
    // Waits for the jobs that still run.
    ~ThumbnailRenderPool();
    Q_DISABLE_COPY(ThumbnailRenderPool)

    static ThumbnailRenderPool &shared();

    // The notifier of the finished jobs, made on the first call on the
    // application's thread.
    ThumbnailNotifier *notifier();

    // The rendered thumbnail of key; false when it is not rendered (yet).
    bool find(const QString &key, QImage &image);
    // Kept unless the tables are busy or the image is null.
    void store(const QString &key, const QImage &image);
    void clear();
    void setBudget(qint64 bytes);

    // Renders the file that the tables name for tableKey, once per key
    // while queued; a damaged file is dropped.
    void queue(const QString &key, const QString &tableKey, const QString &idOrPath,
               const QSize &size, bool playIcon);
    // Renders a downloaded screenshot from its bytes.
    void renderBytes(const QString &key, const QString &id, const QByteArray &bytes,
                     const QSize &size);
    void waitForDone();

    // The square thumbnail of the picture read by reader, cut to its middle,
    // with the play icon for a recording. Refuses to run on the GUI thread
    // and gives a null image, with error set, for a picture that cannot be
    // read or is too large.
    static QImage render(QImageReader &reader, const QSize &size, bool playIcon,
                         QString *error = nullptr);

private:
    // Makes the notifier and, once, has the pool wait for its jobs when the
    // application object goes.
    void prepareNotifier();

    // Declared before the pool, whose jobs report to it.
    std::unique_ptr<ThumbnailNotifier> m_notifier;
    std::once_flag m_notifierPrepared;
    QMutex m_mutex; // m_thumbs, m_rendering
    QCache<QString, QImage> m_thumbs {int(DefaultBudget)};
    QSet<QString> m_rendering; // keys queued in the pool
    QThreadPool m_pool;
};
