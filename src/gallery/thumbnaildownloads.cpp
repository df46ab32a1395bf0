#include "gallery/thumbnaildownloads.h"

#include "api/downloader.h"
#include "gallery/thumbnaildecodelimit.h"
#include "gallery/thumbnailtables.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>
#include <QMutexLocker>
#include <QUrl>

ThumbnailDownloads::ThumbnailDownloads(QObject *parent)
    : QObject(parent)
{ }

bool ThumbnailDownloads::request(const QString &id, const QString &url, const QDateTime &createdAt)
{
    if (ThumbnailTables::shared().contains(id))
        return true;
    QMutexLocker lock(&m_mutex);
    if (m_pending.contains(url))
        return false;
    m_pending.insert(url);
    m_queue.append(Item {id, url, createdAt});
    return false;
}

bool ThumbnailDownloads::isCachedOrQueued(const QString &id, const QString &url) const
{
    if (ThumbnailTables::shared().contains(id))
        return true;
    QMutexLocker lock(&m_mutex);
    return m_pending.contains(url);
}

int ThumbnailDownloads::active() const
{
    QMutexLocker lock(&m_mutex);
    return m_active;
}

int ThumbnailDownloads::queued() const
{
    QMutexLocker lock(&m_mutex);
    return m_queue.size();
}

void ThumbnailDownloads::start()
{
    startNext();
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            if (m_active >= MaxRunning || m_queue.isEmpty())
                return;
        }
        startNext();
    }
}

void ThumbnailDownloads::abortAll()
{
    qDeleteAll(m_downloaders);
    m_downloaders.clear();
}

void ThumbnailDownloads::startNext()
{
    Item item;
    {
        QMutexLocker lock(&m_mutex);
        if (m_queue.isEmpty())
            return;
        item = m_queue.takeFirst();
        ++m_active;
    }
    auto *downloader = new Downloader;
    auto *target = new QByteArray;
    // The downloader writes into the target until it is gone.
    connect(downloader, &QObject::destroyed, [target] { delete target; });
    m_downloaders.insert(downloader);
    connect(downloader, &Downloader::finished, this,
            [=] { onFinished(item, downloader, target, false); });
    connect(downloader, &Downloader::updateProgress, this,
            [=](qlonglong received, qlonglong total) {
                const qint64 cap = ThumbnailTables::shared().maxBodyBytes();
                if (received <= cap && total <= cap)
                    return;
                // Dropped without further signals.
                onFinished(item, downloader, target, true);
            });
    downloader->download(QUrl(item.url, QUrl::TolerantMode), target);
}

void ThumbnailDownloads::onFinished(const Item &item, Downloader *downloader, QByteArray *target,
                                    bool tooLarge)
{
    if (!m_downloaders.remove(downloader))
        return; // already handled
    const QString shownUrl = QUrl(item.url).adjusted(QUrl::RemoveQuery).toString();
    const QByteArray bytes = *target;
    ThumbnailTables &tables = ThumbnailTables::shared();
    const qint64 cap = tables.maxBodyBytes();
    QString failure;
    if (tooLarge || bytes.size() > cap)
        failure = QStringLiteral("larger than %1 bytes").arg(cap);
    else if (downloader->errorCode() != QNetworkReply::NoError)
        failure = QStringLiteral("download error %1").arg(int(downloader->errorCode()));
    if (failure.isEmpty()) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (!reader.canRead() || !ThumbnailDecodeLimit::fits(size))
            failure = QStringLiteral("no picture that can be decoded");
    }
    tables.setDownloadFailed(item.id, !failure.isEmpty());
    if (!failure.isEmpty()) {
        qInfo().noquote() << "CacheThumbnails: download of" << item.id << shownUrl
                          << "failed:" << failure;
        emit failed(item.id);
    } else {
        emit downloaded(item, bytes);
    }
    {
        QMutexLocker lock(&m_mutex);
        m_pending.remove(item.url);
        --m_active;
    }
    startNext();
    downloader->disconnect(this);
    downloader->deleteLater();
}
