#include "imagedownloader.h"

#include "api/downloader.h"
#include "core/globals.h"
#include "platform/exif/exifheader.h"

#include <QBuffer>
#include <QDebug>
#include <QHash>
#include <QImage>
#include <QImageReader>

#include <memory>

QHash<QString, JpgExif> &ImageDownloader::recordTable()
{
    return Globals::instance().imageDownloader()->m_records;
}

ImageDownloader::ImageDownloader(QObject *parent)
    : QObject(parent)
{ }

ImageDownloader::~ImageDownloader() = default;

bool ImageDownloader::lookupUrlRecord(const QString &url, JpgExif &record)
{
    const auto &table = recordTable();
    const auto it = table.constFind(url);
    if (it == table.constEnd())
        return false;
    record = *it;
    return true;
}

void ImageDownloader::storeUrlRecord(const QString &url, const JpgExif &record)
{
    recordTable().insert(url, record);
}

QPixmap ImageDownloader::loadPixmap(const QString &url, OnLoaded onLoaded, OnProgress onProgress,
                                    OnError onError)
{
    QPixmap pixmap;
    if (findPixmap(url, pixmap) || url.isEmpty())
        return pixmap;
    addWaiter(url, {std::move(onLoaded), std::move(onProgress), std::move(onError), {}});
    return QPixmap();
}

std::pair<QPixmap, JpgExif> ImageDownloader::loadImageRecord(const QString &url,
                                                             OnLoadedRecord onLoaded,
                                                             OnProgress onProgress, OnError onError)
{
    QPixmap pixmap;
    JpgExif record;
    const bool cached = findPixmap(url, pixmap);
    if ((cached && lookupUrlRecord(url, record)) || url.isEmpty())
        return {pixmap, record};
    addWaiter(url, {{}, std::move(onProgress), std::move(onError), std::move(onLoaded)});
    return {pixmap, JpgExif()};
}

void ImageDownloader::addWaiter(const QString &url, Waiter waiter)
{
    const bool first = !m_waiters.contains(url);
    m_waiters.insert(url, std::move(waiter)); // before the others: newest first
    if (first)
        enqueueUrl(url);
}

void ImageDownloader::enqueueUrl(const QString &url)
{
    m_queue.append(url);
    if (m_running < MaxRunning) {
        startNext();
        emit downloadingStarted();
    }
}

void ImageDownloader::startNext()
{
    if (m_queue.isEmpty())
        return;
    const QString url = m_queue.takeFirst();
    ++m_running;
    auto *downloader = new Downloader(this);
    auto buffer = std::make_shared<QByteArray>();
    connect(downloader, &Downloader::finished, this,
            [this, url, downloader, buffer] { onUrlDownloaded(url, downloader, *buffer); });
    connect(downloader, &Downloader::error, this,
            [this, url](QNetworkReply::NetworkError code, const QString &text) {
                for (const Waiter &waiter : m_waiters.values(url)) {
                    if (waiter.onError)
                        waiter.onError(code, text);
                }
            });
    connect(downloader, &Downloader::updateProgress, this,
            [this, url](qlonglong received, qlonglong total) {
                for (const Waiter &waiter : m_waiters.values(url)) {
                    if (waiter.onProgress)
                        waiter.onProgress(received, total);
                }
            });
    downloader->download(QUrl(url), buffer.get());
}

void ImageDownloader::onUrlDownloaded(const QString &url, Downloader *downloader,
                                      const QByteArray &buffer)
{
    const bool ok = downloader->errorCode() == QNetworkReply::NoError;
    const QPixmap pixmap = ok ? decodePicture(buffer, url) : QPixmap();
    insertPixmap(url, pixmap);

    // Each waiter leaves the map before it is called: a callback may ask for
    // the same address again.
    bool haveRecord = false;
    JpgExif record;
    for (auto it = m_waiters.find(url); it != m_waiters.end(); it = m_waiters.find(url)) {
        const Waiter waiter = *it;
        m_waiters.erase(it);
        if (pixmap.isNull())
            continue;
        if (waiter.onLoaded) {
            waiter.onLoaded(pixmap);
        } else if (waiter.onLoadedRecord) {
            if (!haveRecord)
                record = readRecord(buffer);
            haveRecord = true;
            waiter.onLoadedRecord(pixmap, record);
        }
    }
    emit urlFinished(url, buffer);

    --m_running;
    if (!m_queue.isEmpty())
        startNext();
    else if (m_running == 0)
        emit downloadingFinished();
    downloader->deleteLater();
}

QPixmap ImageDownloader::decodePicture(const QByteArray &bytes, const QString &url)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()
        || qint64(size.width()) * size.height() > MaxPicturePixels) {
        qWarning().noquote()
            << "ImageDownloader: picture of" << url.left(200) << "not decoded:"
            << (size.isValid()
                    ? QStringLiteral("%1 x %2 pixels").arg(size.width()).arg(size.height())
                    : reader.errorString());
        return QPixmap();
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        qWarning().noquote() << "ImageDownloader: picture of" << url.left(200)
                             << "cannot be decoded:" << reader.errorString();
        return QPixmap();
    }
    return QPixmap::fromImage(image);
}

JpgExif ImageDownloader::readRecord(const QByteArray &bytes)
{
    JpgExif record;
    if (bytes.size() <= 10 || uchar(bytes.at(0)) != 0xFF || uchar(bytes.at(1)) != 0xD8)
        return record;
    ExifHeader header;
    if (!header.loadFromJpeg(bytes))
        return record;
    record.software = header.software();
    QString date = header.dateTimeOriginal();
    date.replace(QLatin1Char(' '), QLatin1Char('.'));
    record.dateTime = QDateTime::fromString(date, QStringLiteral("yyyy:MM:dd.hh:mm:ss"));
    return record;
}
