#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class CacheThumbnails;
class VideoThumbnailer;

// The frames of the gallery's recordings: at most MaxRunning thumbnailers
// at a time, the further files waiting in a table ordered by path. Each
// frame is stored in the thumbnail cache on the thumbnailer's thread (a
// grey frame is not kept); stored then reports the file on the owner's
// thread, without the frame.
class GalleryVideoThumbs : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxRunning = 5;

    explicit GalleryVideoThumbs(QObject *parent = nullptr);
    // Stops the running thumbnailers and waits for their threads.
    ~GalleryVideoThumbs() override;

    // The cache the frames go to; none keeps nothing.
    void setCache(CacheThumbnails *cache) { m_cache = cache; }

    // Starts a thumbnailer for path, or queues it when MaxRunning run.
    void request(const QString &path, int index);
    // Queues path for startNext.
    void enqueue(const QString &path, int index) { m_queue.insert(path, index); }
    // Starts the first queued file unless MaxRunning run.
    void startNext();
    void clearQueue() { m_queue.clear(); }
    // Stops and deletes the running thumbnailers (their threads are
    // joined); nothing is reported for them.
    void stop();

    int running() const { return m_running; }
    QStringList queued() const { return m_queue.keys(); }

signals:
    // The frame of path (tile index) was taken.
    void stored(const QString &path, int index);

private:
    void start(const QString &path, int index);

    QPointer<CacheThumbnails> m_cache;
    QMap<QString, int> m_queue;
    QHash<QString, QPointer<VideoThumbnailer>> m_thumbnailers;
    int m_running = 0;
};
