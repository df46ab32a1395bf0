#pragma once

#include "entities/jpgexif.h"
#include "widgets/pixmaptable.h"

#include <QByteArray>
#include <QHash>
#include <QMultiMap>
#include <QNetworkReply>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class Downloader;

// Turns image addresses into pixmaps, kept in the process-wide pixmap table
// that the interface painters share (PixmapTable; GUI thread only).
//
// Missing pictures are downloaded once, at most eight at a time; every caller
// waiting for an address is called back when it arrives, the newest caller
// first. A second table keeps the EXIF record of screenshots per address.
class ImageDownloader : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxRunning = 8;
    // The largest picture decoded, in pixels (as the gallery's thumbnails):
    // a few hundred kilobytes of PNG can stand for gigabytes of pixels.
    static constexpr qint64 MaxPicturePixels = 64 * 1024 * 1024;

    using OnLoaded = std::function<void(const QPixmap &)>;
    using OnProgress = std::function<void(qint64 received, qint64 total)>;
    using OnError = std::function<void(QNetworkReply::NetworkError, const QString &)>;
    using OnLoadedRecord = std::function<void(const QPixmap &, const JpgExif &)>;

    explicit ImageDownloader(QObject *parent = nullptr);
    ~ImageDownloader() override;

    // The shared pixmap table (PixmapTable), where downloads land.
    static bool findPixmap(const QString &key, QPixmap &pixmap)
    {
        return PixmapTable::find(key, pixmap);
    }
    static void insertPixmap(const QString &key, const QPixmap &pixmap)
    {
        PixmapTable::insert(key, pixmap);
    }
    static bool lookupUrlRecord(const QString &url, JpgExif &record);
    static void storeUrlRecord(const QString &url, const JpgExif &record);

    // The cached pixmap of url (the callables are then dropped unused), or a
    // null pixmap while it is downloaded; onLoaded gets it when it arrives.
    // A failed download calls onError and never onLoaded; a picture that
    // cannot be decoded (decodePicture) calls neither. An empty address
    // gives a null pixmap and registers nothing.
    QPixmap loadPixmap(const QString &url, OnLoaded onLoaded, OnProgress onProgress = {},
                       OnError onError = {});
    // As loadPixmap, with the EXIF record of the picture: both from the
    // tables when both are there, otherwise the cached pixmap (or a null
    // one) with an empty record while the picture is downloaded again.
    std::pair<QPixmap, JpgExif> loadImageRecord(const QString &url, OnLoadedRecord onLoaded,
                                                OnProgress onProgress = {}, OnError onError = {});
    // Whether url waits in the queue for a free download slot.
    bool isDownloading(const QString &url) const { return m_queue.contains(url); }

    // The EXIF record of JPEG bytes; empty for anything else.
    static JpgExif readRecord(const QByteArray &bytes);
    // The picture of bytes; a null pixmap, with a log line, when it cannot
    // be decoded or its size is unknown or above MaxPicturePixels.
    static QPixmap decodePicture(const QByteArray &bytes, const QString &url);

signals:
    void downloadingStarted();
    void downloadingFinished();
    // Every finished download, successful or not, with the bytes received.
    void urlFinished(const QString &url, const QByteArray &buffer);

private:
    struct Waiter
    {
        OnLoaded onLoaded;
        OnProgress onProgress;
        OnError onError;
        OnLoadedRecord onLoadedRecord;
    };

    void addWaiter(const QString &url, Waiter waiter);
    void enqueueUrl(const QString &url);
    void startNext();
    void onUrlDownloaded(const QString &url, Downloader *downloader, const QByteArray &buffer);

    QMultiMap<QString, Waiter> m_waiters;
    QStringList m_queue;
    int m_running = 0;
    // The process's record table is the one of the hub's downloader.
    static QHash<QString, JpgExif> &recordTable();
    QHash<QString, JpgExif> m_records;
};
