#pragma once

#include "api/drawimg.h"
#include "gallery/thumbnaildiskcache.h"
#include "gallery/thumbnaildownloads.h"
#include "gallery/thumbnailnotifier.h"
#include "gallery/thumbnailrenderpool.h"
#include "gallery/thumbnailtables.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

class QImageReader;

// The thumbnails of the gallery: the user's screenshots downloaded once from
// the service into "<app data>/cache/s" (file name the id), JPEG thumbnails
// of the recordings in "<app data>/cache/v" (file name the recording's
// complete base name), and square thumbnails rendered from either, kept in
// memory under "cdpixm|id|WxH|corner" and "cdpixmv|path|WxH|corner".
//
// The object lives in a thread of its own, where downloads end and the
// start-up work runs; two one-shot workers render the recordings' thumbnails
// and bring the "s" folder in line with the service's list. Thumbnails are
// rendered by a small pool, never on the GUI thread: a miss queues one job
// per key and the caller shows its placeholder until thumbnailReady (and
// updatedById for a screenshot) reports the key. The rendered thumbnails are
// images kept within a byte budget, least recently used out; callers make
// their pixmaps on the GUI thread.
//
// The tables are process-wide and locked; the static operations may be
// called from any thread. The work is done by the parts: the downloads
// (ThumbnailDownloads), the files (ThumbnailDiskCache), the process-wide
// tables (ThumbnailTables) and the render pool (ThumbnailRenderPool).
class CacheThumbnails : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxRunning = ThumbnailDownloads::MaxRunning;
    static constexpr int MaxThumbSide = 180;
    static constexpr qint64 DefaultMaxBodyBytes = ThumbnailTables::DefaultMaxBodyBytes;
    static constexpr qint64 DefaultThumbBudget = ThumbnailRenderPool::DefaultBudget;
    // Larger pictures are not decoded.
    static constexpr qint64 MaxSourcePixels = ThumbnailRenderPool::MaxSourcePixels;

    // What the workers use of the session, read on the GUI thread.
    struct Session
    {
        QString email;
        QString token;
        QString recordingDir;
        int side = 80;
        int corner = 6;
    };
    // The session of the signed-in (or last) user and the settings. GUI thread.
    static Session currentSession();

    using DownloadItem = ThumbnailDownloads::Item;

    // Takes currentSession().
    explicit CacheThumbnails(QObject *parent = nullptr);
    explicit CacheThumbnails(const Session &session, QObject *parent = nullptr);
    ~CacheThumbnails() override;

    // Replaces the session the next start-up work uses (the constructor
    // takes currentSession()).
    void setSession(const Session &session);
    // "<app data>/cache/", empty until the tables were built with a known user.
    QString baseDir() const;
    bool isReady() const { return m_ready.load(); }

    // Queues a download unless the id is cached (true) or its URL is pending.
    bool requestDownload(const QString &id, const QString &url, const QDateTime &createdAt);
    bool isCachedOrQueued(const QString &id, const QString &url) const;
    int activeDownloads() const;
    int queuedDownloads() const;
    // Stores a recording's thumbnail as "v/<name>" and registers it.
    bool writeVideoThumbs(const QString &videoPath, const QString &name, const QImage &image);
    // Registers the thumbnail file of a recording when it exists.
    bool registerVideoThumb(const QString &videoPath);
    // Stores downloaded bytes as "s/<id>"; only a positive decimal id names a file.
    bool saveData(const QString &id, const QByteArray &bytes);

    // The address of a gallery file with the access token in its query, when
    // it is an https address on the service host; otherwise as it is.
    static QString withToken(const QString &url, const QString &token);

    // --- Process-wide tables ---------------------------------------------------
    static bool contains(const QString &key);
    // Whether the last download of that screenshot failed (the gallery marks
    // its tile); a later successful download clears it.
    static bool hasFailedDownload(const QString &id);
    static QString thumbPath(const QString &key);
    static QString screenshotKey(const QString &id, const QSize &size, int corner);
    static QString videoKey(const QString &videoPath, const QSize &size, int corner);
    // The requested size with the 180 cap applied.
    static QSize cappedSize(const QSize &size);
    // The rendered thumbnail of key; false when it is not rendered (yet).
    static bool findThumb(const QString &key, QImage &image);
    static void storeThumb(const QString &key, const QImage &image);
    static void clearPixmaps();
    // The byte budget of the rendered thumbnails (tests lower it).
    static void setThumbBudget(qint64 bytes);
    // The largest download body taken (tests lower it).
    static void setMaxBodyBytes(qint64 bytes);
    // Whether the tables are being rebuilt or a cache is going away.
    static bool isBusy() { return ThumbnailTables::shared().isBusy(); }

    // The thumbnail of a screenshot or recording when it is rendered;
    // otherwise queues its rendering (once per key) and gives a null image.
    static QImage screenshotThumb(const QString &id, const QSize &size, int corner);
    static QImage videoThumb(const QString &videoPath, const QSize &size, int corner);
    // The same for the key those two make for idOrPath at size, made once
    // by a caller that asks again and again.
    static QImage thumbByKey(const QString &key, const QString &idOrPath, const QSize &size,
                             bool video);
    // Waits for the queued renderings (tests, teardown).
    static void waitForRenderings();

    // The renderers, for the render pool and the workers: the square
    // thumbnail of the picture read by reader, cut to its middle, with the
    // play icon for a recording. They refuse to run on the GUI thread and
    // give a null image, with error set, for a picture that cannot be read
    // or is too large.
    static QImage renderThumb(QImageReader &reader, const QSize &size, bool playIcon,
                              QString *error = nullptr);

    // The full picture of a cached screenshot (GUI thread: a pixmap); null
    // when it is not cached or does not decode, which also drops the file.
    static QPixmap loadScreenshotSource(const QString &id);
    // The same as an image, for any thread: the viewers decode off the GUI
    // thread with it.
    static QImage loadScreenshotImage(const QString &id);
    // The recordings of folder, oldest first.
    static QStringList localVideos(const QString &folder);

public slots:
    void updateThumbsCache();
    void start();
    void cleanNonExistScreenshots();

signals:
    void updated();
    // A downloaded screenshot was stored and its thumbnail rendered.
    void updatedById(const QString &id);
    // The download of a screenshot failed; it is asked for again by a later
    // load.
    void downloadFailed(const QString &id);
    // Any thumbnail asked for is rendered (from any cache object).
    void thumbnailReady(const QString &key);

private:
    void initCache();
    void onDownloaded(const DownloadItem &item, QByteArray bytes);
    void loadCachedData(const QStringList &videos, QSize size, int corner);
    void syncScreenshots(const QList<DrawImg> &entries, const QString &token);
    Session session() const;

    mutable QMutex m_mutex; // m_session
    Session m_session;
    ThumbnailDiskCache m_files;
    ThumbnailDownloads *m_downloads = nullptr; // a child, in the own thread
    QPointer<QThread> m_videoThread;
    QPointer<QThread> m_screenThread;
    QThread m_ownThread;
    std::atomic_bool m_ready {false};
};
