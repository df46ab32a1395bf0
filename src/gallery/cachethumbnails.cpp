#include "cachethumbnails.h"

#include "api/enqueueapirequest.h"
#include "api/getdrawimageapi.h"
#include "api/serviceconstants.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "entities/jpgexif.h"
#include "entities/user.h"
#include "gallery/thumbnailrenderpool.h"
#include "platform/exif/jpegexifwriter.h"
#include "widgets/uimetrics.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QPixmap>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

// --- Session -----------------------------------------------------------------

CacheThumbnails::Session CacheThumbnails::currentSession()
{
    Session session;
    Globals &globals = Globals::instance();
    session.email = globals.options()->currentUser().email();
    if (session.email.isEmpty())
        session.email = QSettings().value(QStringLiteral("Authentication/last_email")).toString();
    session.token = globals.options()->accessToken();
    session.recordingDir = globals.settings()->recordingDir();
    session.side = globals.settings()->screenshotThumbsSize();
    session.corner = px6 - px6 % 2;
    return session;
}

// --- Construction ------------------------------------------------------------

CacheThumbnails::CacheThumbnails(QObject *parent)
    : CacheThumbnails(currentSession(), parent)
{ }

CacheThumbnails::CacheThumbnails(const Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_downloads(new ThumbnailDownloads(this))
{
    ThumbnailNotifier *notifier = ThumbnailRenderPool::shared().notifier();
    connect(notifier, &ThumbnailNotifier::rendered, this,
            [this](const QString &key, const QString &idOrPath, bool video) {
                emit thumbnailReady(key);
                if (!video)
                    emit updatedById(idOrPath);
            });
    connect(m_downloads, &ThumbnailDownloads::downloaded, this, &CacheThumbnails::onDownloaded);
    connect(m_downloads, &ThumbnailDownloads::failed, this, &CacheThumbnails::downloadFailed);
    connect(this, &CacheThumbnails::updated, this, &CacheThumbnails::start, Qt::QueuedConnection);
    m_ownThread.setObjectName(QStringLiteral("CacheThumbnails"));
    m_ownThread.start(QThread::InheritPriority);
    moveToThread(&m_ownThread);
    ThumbnailTables::shared().setBusy(true);
    initCache();
    m_ready = false;
}

CacheThumbnails::~CacheThumbnails()
{
    ThumbnailTables::shared().setBusy(true);
    m_ready = false;
    if (m_videoThread) {
        m_videoThread->quit();
        m_videoThread->wait();
        delete m_videoThread;
        qDebug() << "~CacheThumbnails() videothread";
    }
    if (m_screenThread) {
        m_screenThread->quit();
        m_screenThread->wait();
        delete m_screenThread;
        qDebug() << "~CacheThumbnails() screenthread";
    }
    // Downloads end in the thread that runs them.
    if (m_ownThread.isRunning()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_downloads->abortAll();
                qDeleteAll(findChildren<BaseAPI *>());
            },
            Qt::BlockingQueuedConnection);
    }
    m_ownThread.quit();
    m_ownThread.wait();
    qDebug() << "~CacheThumbnails()";
}

void CacheThumbnails::setSession(const Session &session)
{
    QMutexLocker lock(&m_mutex);
    m_session = session;
}

CacheThumbnails::Session CacheThumbnails::session() const
{
    QMutexLocker lock(&m_mutex);
    return m_session;
}

QString CacheThumbnails::baseDir() const
{
    return m_files.baseDir();
}

void CacheThumbnails::initCache()
{
    ThumbnailTables &tables = ThumbnailTables::shared();
    tables.clearPaths();
    clearPixmaps();
    tables.setBusy(true);
    if (!m_files.init(session().email))
        return;
    tables.setBusy(false);
    m_ready = true;
}

// --- Start-up work -----------------------------------------------------------

void CacheThumbnails::updateThumbsCache()
{
    if (m_ready)
        return;
    initCache();
    const Session current = session();
    const QSize side(current.side, current.side);
    const QStringList videos = isBusy() ? QStringList() : localVideos(current.recordingDir);
    if (m_videoThread) {
        m_videoThread->wait();
        delete m_videoThread;
    }
    m_videoThread = QThread::create(
        [this, videos, side, corner = current.corner] { loadCachedData(videos, side, corner); });
    m_videoThread->start(QThread::InheritPriority);
    cleanNonExistScreenshots();
}

void CacheThumbnails::loadCachedData(const QStringList &videos, QSize size, int corner)
{
    qDebug() << "CacheThumbnails::loadCachedData() started";
    if (isBusy() || baseDir().isEmpty())
        return;
    QSet<QString> names;
    for (const QString &video : videos) {
        if (isBusy())
            return;
        names.insert(QFileInfo(video).completeBaseName());
        if (!registerVideoThumb(video))
            continue;
        const QString key = videoKey(video, size, corner);
        QImage image;
        if (findThumb(key, image))
            continue;
        QFile file(thumbPath(video));
        QBuffer buffer;
        if (file.open(QIODevice::ReadOnly))
            buffer.setData(file.readAll());
        buffer.open(QIODevice::ReadOnly);
        QString error = ThumbnailDiskCache::damageOf(buffer.data());
        if (error.isEmpty()) {
            QImageReader reader(&buffer);
            image = renderThumb(reader, cappedSize(size), true, &error);
        }
        if (image.isNull())
            ThumbnailDiskCache::dropDamaged(video, thumbPath(video), error);
        else
            storeThumb(key, image);
    }
    m_files.pruneVideoThumbs(names);
}

QStringList CacheThumbnails::localVideos(const QString &folder)
{
    return ThumbnailDiskCache::localVideos(folder);
}

// --- Cleaning ------------------------------------------------------------------

void CacheThumbnails::cleanNonExistScreenshots()
{
    if (isBusy())
        return;
    auto *api = new GetDrawImageAPI(this);
    api->setSmallPage(true);
    api->setPerPage(500);
    connect(api, &BaseAPI::finished, this, [this, api] {
        api->deleteLater();
        if (isBusy())
            return;
        // A reply without the list says nothing about what the service
        // keeps: taken as an empty list, it would empty the whole cache.
        if (!api->listRead()) {
            qWarning() << "CacheThumbnails: the screenshot list could not be read; the cached "
                          "screenshots are kept";
            return;
        }
        qDebug() << "cleanNonExistScreenshots";
        const QString token = session().token;
        if (baseDir().isEmpty())
            return;
        if (m_screenThread) {
            m_screenThread->wait();
            delete m_screenThread;
        }
        m_screenThread = QThread::create(
            [this, entries = api->drawImages(), token] { syncScreenshots(entries, token); });
        m_screenThread->start(QThread::InheritPriority);
    });
    connect(api, &BaseAPI::error, api, &QObject::deleteLater);
    connect(api, &BaseAPI::authenticationError, api, &QObject::deleteLater);
    enqueueApiRequest(api, 500, 1);
}

QString CacheThumbnails::withToken(const QString &url, const QString &token)
{
    QUrl address(url, QUrl::TolerantMode);
    const QUrl service(Service::apiBaseUrl());
    if (token.isEmpty() || address.scheme() != QLatin1String("https")
        || address.host().compare(service.host(), Qt::CaseInsensitive) != 0)
        return url;
    QUrlQuery query(address);
    query.removeAllQueryItems(QStringLiteral("access_token"));
    query.addQueryItem(QStringLiteral("access_token"),
                       QString::fromLatin1(QUrl::toPercentEncoding(token)));
    address.setQuery(query);
    return address.toString(QUrl::FullyEncoded);
}

void CacheThumbnails::syncScreenshots(const QList<DrawImg> &entries, const QString &token)
{
    QSet<QString> ids;
    for (const DrawImg &entry : entries) {
        if (entry.id != QLatin1String("-1"))
            ids.insert(entry.id);
    }
    m_files.pruneScreenshots(ids);
    for (const DrawImg &entry : entries) {
        if (!ThumbnailDiskCache::isPositiveId(entry.id))
            continue;
        const QString address = withToken(entry.url, token);
        if (!isCachedOrQueued(entry.id, address))
            requestDownload(entry.id, address, entry.created);
    }
    qDebug() << "cleanNonExistScreenshots update";
    emit updated();
}

// --- Downloads -----------------------------------------------------------------

bool CacheThumbnails::requestDownload(const QString &id, const QString &url,
                                      const QDateTime &createdAt)
{
    return m_downloads->request(id, url, createdAt);
}

bool CacheThumbnails::isCachedOrQueued(const QString &id, const QString &url) const
{
    return m_downloads->isCachedOrQueued(id, url);
}

int CacheThumbnails::activeDownloads() const
{
    return m_downloads->active();
}

int CacheThumbnails::queuedDownloads() const
{
    return m_downloads->queued();
}

void CacheThumbnails::start()
{
    // Downloads run in the cache's thread, whoever asks.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &CacheThumbnails::start, Qt::QueuedConnection);
        return;
    }
    m_downloads->start();
}

// A downloaded screenshot without its own date gets the service's, is
// stored and rendered ahead at the size the gallery asks for.
void CacheThumbnails::onDownloaded(const DownloadItem &item, QByteArray bytes)
{
    const JpgExif exif = ThumbnailDiskCache::readExif(bytes);
    if (!exif.dateTime.isValid() || exif.software.isEmpty()) {
        const JpgExif record {QStringLiteral("UNKNOWN"), item.createdAt};
        if (record.dateTime.isValid()) {
            ThumbnailDiskCache::storeRecord(item.id, record);
            QBuffer buffer(&bytes);
            if (buffer.open(QIODevice::ReadWrite)) {
                qDebug() << "CacheThumbnails::Downloader::finished update EXIF";
                rewriteJpegExifTags(&buffer, record.dateTime, record.software);
                buffer.close();
            }
        }
    }
    saveData(item.id, bytes);
    const Session current = session();
    const QSize side(current.side, current.side);
    ThumbnailRenderPool::shared().renderBytes(screenshotKey(item.id, side, current.corner), item.id,
                                              bytes, cappedSize(side));
}

// --- Files -------------------------------------------------------------------

bool CacheThumbnails::saveData(const QString &id, const QByteArray &bytes)
{
    return m_files.saveData(id, bytes);
}

bool CacheThumbnails::writeVideoThumbs(const QString &videoPath, const QString &name,
                                       const QImage &image)
{
    return m_files.writeVideoThumbs(videoPath, name, image);
}

bool CacheThumbnails::registerVideoThumb(const QString &videoPath)
{
    return m_files.registerVideoThumb(videoPath);
}

// --- Tables --------------------------------------------------------------------

bool CacheThumbnails::hasFailedDownload(const QString &id)
{
    return ThumbnailTables::shared().hasFailedDownload(id);
}

bool CacheThumbnails::contains(const QString &key)
{
    return ThumbnailTables::shared().contains(key);
}

QString CacheThumbnails::thumbPath(const QString &key)
{
    return ThumbnailTables::shared().path(key);
}

QSize CacheThumbnails::cappedSize(const QSize &size)
{
    return size.width() > MaxThumbSide ? QSize(MaxThumbSide, MaxThumbSide) : size;
}

QString CacheThumbnails::screenshotKey(const QString &id, const QSize &size, int corner)
{
    const QSize capped = cappedSize(size);
    return QStringLiteral("cdpixm|%1|%2x%3|%4")
        .arg(id)
        .arg(capped.width())
        .arg(capped.height())
        .arg(corner);
}

QString CacheThumbnails::videoKey(const QString &videoPath, const QSize &size, int corner)
{
    const QSize capped = cappedSize(size);
    return QStringLiteral("cdpixmv|%1|%2x%3|%4")
        .arg(videoPath)
        .arg(capped.width())
        .arg(capped.height())
        .arg(corner);
}

bool CacheThumbnails::findThumb(const QString &key, QImage &image)
{
    return ThumbnailRenderPool::shared().find(key, image);
}

void CacheThumbnails::storeThumb(const QString &key, const QImage &image)
{
    ThumbnailRenderPool::shared().store(key, image);
}

void CacheThumbnails::clearPixmaps()
{
    ThumbnailRenderPool::shared().clear();
}

void CacheThumbnails::setThumbBudget(qint64 bytes)
{
    ThumbnailRenderPool::shared().setBudget(bytes);
}

void CacheThumbnails::setMaxBodyBytes(qint64 bytes)
{
    ThumbnailTables::shared().setMaxBodyBytes(bytes);
}

QImage CacheThumbnails::screenshotThumb(const QString &id, const QSize &size, int corner)
{
    if (!ThumbnailDiskCache::isPositiveId(id))
        return {};
    return thumbByKey(screenshotKey(id, size, corner), id, size, false);
}

QImage CacheThumbnails::videoThumb(const QString &videoPath, const QSize &size, int corner)
{
    if (videoPath.isEmpty())
        return {};
    return thumbByKey(videoKey(videoPath, size, corner), videoPath, size, true);
}

QImage CacheThumbnails::thumbByKey(const QString &key, const QString &idOrPath, const QSize &size,
                                   bool video)
{
    if (video ? idOrPath.isEmpty() : !ThumbnailDiskCache::isPositiveId(idOrPath))
        return {};
    QImage image;
    if (findThumb(key, image))
        return image;
    if (contains(idOrPath) && !isBusy())
        ThumbnailRenderPool::shared().queue(key, idOrPath, idOrPath, cappedSize(size), video);
    return {};
}

void CacheThumbnails::waitForRenderings()
{
    ThumbnailRenderPool::shared().waitForDone();
}

QImage CacheThumbnails::renderThumb(QImageReader &reader, const QSize &size, bool playIcon,
                                    QString *error)
{
    return ThumbnailRenderPool::render(reader, size, playIcon, error);
}

QPixmap CacheThumbnails::loadScreenshotSource(const QString &id)
{
    return QPixmap::fromImage(loadScreenshotImage(id));
}

QImage CacheThumbnails::loadScreenshotImage(const QString &id)
{
    return ThumbnailDiskCache::loadScreenshotImage(id);
}
