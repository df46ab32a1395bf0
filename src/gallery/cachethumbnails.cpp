#include "cachethumbnails.h"

#include "api/downloader.h"
#include "api/enqueueapirequest.h"
#include "api/getdrawimageapi.h"
#include "api/serviceconstants.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "entities/imagedownloader.h"
#include "entities/user.h"
#include "gallery/recordingname.h"
#include "platform/exif/exifheader.h"
#include "platform/exif/jpegexifwriter.h"
#include "widgets/uimetrics.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMutexLocker>
#include <QPainter>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

std::atomic_bool CacheThumbnails::s_busy {false};

namespace {

// The process-wide tables.
struct Tables
{
    QMutex pathsMutex;
    QHash<QString, QString> thumbPaths;
    QMutex thumbsMutex;
    QCache<QString, QImage> thumbs {int(CacheThumbnails::DefaultThumbBudget)};
    QSet<QString> rendering; // keys queued in the pool (thumbsMutex)
    QSet<QString> failedIds; // screenshots whose last download failed (pathsMutex)
    std::atomic<qint64> maxBodyBytes {CacheThumbnails::DefaultMaxBodyBytes};
    QThreadPool pool;
    Tables() { pool.setMaxThreadCount(2); }
};

Tables &tables()
{
    static Tables t;
    return t;
}

bool isGuiThread()
{
    return QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool isPositiveId(const QString &id)
{
    if (id.isEmpty() || !std::all_of(id.cbegin(), id.cend(), [](QChar c) {
            return c.isDigit() && c.unicode() < 128;
        }))
        return false;
    bool ok = false;
    return id.toLongLong(&ok) > 0 && ok;
}

// Why bytes read from the cache are no whole picture, or empty when they may
// be: a JPEG must end with its end-of-image marker (a cut one decodes with a
// grey tail otherwise).
QString damageOf(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("empty file");
    if (bytes.startsWith("\xFF\xD8") && !bytes.endsWith("\xFF\xD9"))
        return QStringLiteral("truncated JPEG");
    return {};
}

bool fitsDecoding(const QSize &size)
{
    return size.isValid() && !size.isEmpty()
        && qint64(size.width()) * size.height() <= CacheThumbnails::MaxSourcePixels;
}

// The EXIF Software text and DateTimeOriginal of JPEG bytes; empty and null
// for anything else.
JpgExif readExif(const QByteArray &bytes)
{
    JpgExif record;
    if (bytes.size() <= 20 || !bytes.startsWith("\xFF\xD8"))
        return record;
    ExifHeader header;
    if (!header.loadFromJpeg(bytes))
        return record;
    record.software = header.software();
    record.dateTime = QDateTime::fromString(header.dateTimeOriginal().replace(' ', '.'),
                                            QStringLiteral("yyyy:MM:dd.hh:mm:ss"));
    return record;
}

// Hands an EXIF record to the image downloader's table, which lives on the
// GUI thread.
void storeRecordOnGuiThread(const QString &id, const JpgExif &record)
{
    if (isGuiThread()) {
        ImageDownloader::storeUrlRecord(id, record);
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [id, record] { ImageDownloader::storeUrlRecord(id, record); },
        Qt::QueuedConnection);
}

} // namespace

// --- Notifier ----------------------------------------------------------------

ThumbnailNotifier *ThumbnailNotifier::instance()
{
    static ThumbnailNotifier *notifier = [] {
        auto *created = new ThumbnailNotifier;
        if (QCoreApplication::instance()) {
            created->moveToThread(QCoreApplication::instance()->thread());
            QObject::connect(QCoreApplication::instance(), &QObject::destroyed, created,
                             [] { tables().pool.waitForDone(); });
        }
        return created;
    }();
    return notifier;
}

void ThumbnailNotifier::notifyRendered(const QString &key, const QString &idOrPath, bool video)
{
    ThumbnailNotifier *notifier = instance();
    QMetaObject::invokeMethod(
        notifier,
        [notifier, key, idOrPath, video] { emit notifier->rendered(key, idOrPath, video); },
        Qt::QueuedConnection);
}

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
{
    ThumbnailNotifier *notifier = ThumbnailNotifier::instance();
    connect(notifier, &ThumbnailNotifier::rendered, this,
            [this](const QString &key, const QString &idOrPath, bool video) {
                emit thumbnailReady(key);
                if (!video)
                    emit updatedById(idOrPath);
            });
    connect(this, &CacheThumbnails::updated, this, &CacheThumbnails::start, Qt::QueuedConnection);
    m_ownThread.setObjectName(QStringLiteral("CacheThumbnails"));
    m_ownThread.start(QThread::InheritPriority);
    moveToThread(&m_ownThread);
    s_busy = true;
    initCache();
    m_ready = false;
}

CacheThumbnails::~CacheThumbnails()
{
    s_busy = true;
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
                qDeleteAll(m_downloaders);
                m_downloaders.clear();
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

QString CacheThumbnails::baseDir() const
{
    QMutexLocker lock(&m_mutex);
    return m_baseDir;
}

void CacheThumbnails::initCache()
{
    {
        QMutexLocker lock(&tables().pathsMutex);
        tables().thumbPaths.clear();
    }
    clearPixmaps();
    s_busy = true;
    Session session;
    {
        QMutexLocker lock(&m_mutex);
        session = m_session;
    }
    if (session.email.isEmpty()) {
        qInfo() << "CacheThumbnails: no known user email, can't init db";
        return;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data + QStringLiteral("/cache/s"));
    QDir().mkpath(data + QStringLiteral("/cache/v"));
    const QString base = data + QStringLiteral("/cache/");
    {
        QMutexLocker lock(&m_mutex);
        m_baseDir = base;
    }
    const QFileInfoList files
        = QDir(base + QStringLiteral("s")).entryInfoList(QDir::Files, QDir::Time);
    {
        QMutexLocker lock(&tables().pathsMutex);
        for (const QFileInfo &file : files) {
            if (isPositiveId(file.fileName()))
                tables().thumbPaths.insert(file.fileName(), file.absoluteFilePath());
        }
    }
    s_busy = false;
    m_ready = true;
}

// --- Start-up work -----------------------------------------------------------

void CacheThumbnails::updateThumbsCache()
{
    if (m_ready)
        return;
    initCache();
    Session session;
    QString base;
    {
        QMutexLocker lock(&m_mutex);
        session = m_session;
        base = m_baseDir;
    }
    const QSize side(session.side, session.side);
    const QStringList videos = isBusy() ? QStringList() : localVideos(session.recordingDir);
    if (m_videoThread) {
        m_videoThread->wait();
        delete m_videoThread;
    }
    m_videoThread = QThread::create([this, videos, base, side, corner = session.corner] {
        loadCachedData(videos, base, side, corner);
    });
    m_videoThread->start(QThread::InheritPriority);
    cleanNonExistScreenshots();
}

void CacheThumbnails::loadCachedData(const QStringList &videos, const QString &base, QSize size,
                                     int corner)
{
    qDebug() << "CacheThumbnails::loadCachedData() started";
    if (isBusy() || base.isEmpty())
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
        QString error = damageOf(buffer.data());
        if (error.isEmpty()) {
            QImageReader reader(&buffer);
            image = renderThumb(reader, cappedSize(size), true, &error);
        }
        if (image.isNull())
            dropDamaged(video, thumbPath(video), error);
        else
            storeThumb(key, image);
    }
    const QDir folder(base + QStringLiteral("v"));
    for (const QString &name : folder.entryList(QDir::Files)) {
        if (names.contains(name))
            continue;
        QFile::remove(folder.filePath(name));
        qDebug().noquote() << "CacheThumbnails::loadCachedData() removed non exist: " + name;
    }
}

QStringList CacheThumbnails::localVideos(const QString &folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    const QString prefix = dir.canonicalPath() + QLatin1Char('/');
    const QFileInfoList files
        = dir.entryInfoList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Time);
    const int year = QDate::currentDate().year();
    QList<QPair<QDateTime, QString>> dated;
    QSet<qint64> taken;
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        if (!RecordingName::isListed(name))
            continue;
        QDateTime date = file.birthTime();
        if (!date.isValid())
            date = file.lastModified();
        if (!date.isValid())
            date = RecordingName::date(name, year);
        while (taken.contains(date.toMSecsSinceEpoch()))
            date = date.addMSecs(1);
        taken.insert(date.toMSecsSinceEpoch());
        dated.append({date, prefix + name});
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList paths;
    for (const auto &entry : dated)
        paths.append(entry.second);
    return paths;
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
        qDebug() << "cleanNonExistScreenshots";
        QString base;
        QString token;
        {
            QMutexLocker lock(&m_mutex);
            base = m_baseDir;
            token = m_session.token;
        }
        if (base.isEmpty())
            return;
        if (m_screenThread) {
            m_screenThread->wait();
            delete m_screenThread;
        }
        m_screenThread = QThread::create([this, entries = api->drawImages(), base, token] {
            syncScreenshots(entries, base, token);
        });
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

void CacheThumbnails::syncScreenshots(const QList<DrawImg> &entries, const QString &base,
                                      const QString &token)
{
    QSet<QString> ids;
    for (const DrawImg &entry : entries) {
        if (entry.id != QLatin1String("-1"))
            ids.insert(entry.id);
    }
    const QDir folder(base + QStringLiteral("s"));
    for (const QString &name : folder.entryList(QDir::Files, QDir::Time)) {
        if (ids.contains(name))
            continue;
        QFile::remove(folder.filePath(name));
        {
            QMutexLocker lock(&tables().pathsMutex);
            tables().thumbPaths.remove(name);
        }
        qDebug().noquote() << "CacheThumbnails::cleanNonExistScreenshots() removed non exist: "
                + name;
    }
    for (const DrawImg &entry : entries) {
        if (!isPositiveId(entry.id))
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
    if (contains(id))
        return true;
    QMutexLocker lock(&m_mutex);
    if (m_pending.contains(url))
        return false;
    m_pending.insert(url);
    m_queue.append(DownloadItem {id, url, createdAt});
    return false;
}

bool CacheThumbnails::isCachedOrQueued(const QString &id, const QString &url) const
{
    if (contains(id))
        return true;
    QMutexLocker lock(&m_mutex);
    return m_pending.contains(url);
}

int CacheThumbnails::activeDownloads() const
{
    QMutexLocker lock(&m_mutex);
    return m_activeDownloads;
}

int CacheThumbnails::queuedDownloads() const
{
    QMutexLocker lock(&m_mutex);
    return m_queue.size();
}

void CacheThumbnails::start()
{
    // Downloads run in the cache's thread, whoever asks.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &CacheThumbnails::start, Qt::QueuedConnection);
        return;
    }
    startNextDownload();
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            if (m_activeDownloads >= MaxRunning || m_queue.isEmpty())
                return;
        }
        startNextDownload();
    }
}

void CacheThumbnails::startNextDownload()
{
    DownloadItem item;
    {
        QMutexLocker lock(&m_mutex);
        if (m_queue.isEmpty())
            return;
        item = m_queue.takeFirst();
        ++m_activeDownloads;
    }
    auto *downloader = new Downloader;
    auto *target = new QByteArray;
    // The downloader writes into the target until it is gone.
    connect(downloader, &QObject::destroyed, [target] { delete target; });
    m_downloaders.insert(downloader);
    connect(downloader, &Downloader::finished, this,
            [=] { onDownloadFinished(item, downloader, target, false); });
    connect(downloader, &Downloader::updateProgress, this,
            [=](qlonglong received, qlonglong total) {
                const qint64 cap = tables().maxBodyBytes;
                if (received <= cap && total <= cap)
                    return;
                // Dropped without further signals.
                onDownloadFinished(item, downloader, target, true);
            });
    downloader->download(QUrl(item.url, QUrl::TolerantMode), target);
}

void CacheThumbnails::onDownloadFinished(const DownloadItem &item, Downloader *downloader,
                                         QByteArray *target, bool tooLarge)
{
    if (!m_downloaders.remove(downloader))
        return; // already handled
    const QString shownUrl = QUrl(item.url).adjusted(QUrl::RemoveQuery).toString();
    QByteArray bytes = *target;
    QString failure;
    if (tooLarge || bytes.size() > tables().maxBodyBytes)
        failure = QStringLiteral("larger than %1 bytes").arg(tables().maxBodyBytes.load());
    else if (downloader->errorCode() != QNetworkReply::NoError)
        failure = QStringLiteral("download error %1").arg(int(downloader->errorCode()));
    if (failure.isEmpty()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (!reader.canRead() || !fitsDecoding(size))
            failure = QStringLiteral("no picture that can be decoded");
    }
    {
        QMutexLocker lock(&tables().pathsMutex);
        if (failure.isEmpty())
            tables().failedIds.remove(item.id);
        else
            tables().failedIds.insert(item.id);
    }
    if (!failure.isEmpty()) {
        qInfo().noquote() << "CacheThumbnails: download of" << item.id << shownUrl
                          << "failed:" << failure;
        emit downloadFailed(item.id);
    } else {
        const JpgExif exif = readExif(bytes);
        if (!exif.dateTime.isValid() || exif.software.isEmpty()) {
            const JpgExif record {QStringLiteral("UNKNOWN"), item.createdAt};
            if (record.dateTime.isValid()) {
                storeRecordOnGuiThread(item.id, record);
                QBuffer buffer(&bytes);
                if (buffer.open(QIODevice::ReadWrite)) {
                    qDebug() << "CacheThumbnails::Downloader::finished update EXIF";
                    rewriteJpegExifTags(&buffer, record.dateTime, record.software);
                    buffer.close();
                }
            }
        }
        saveData(item.id, bytes);
        Session session;
        {
            QMutexLocker lock(&m_mutex);
            session = m_session;
        }
        // Rendered ahead at the size the gallery asks for; from the stored
        // file, or from the bytes when they could not be stored.
        const QSize side(session.side, session.side);
        const QString key = screenshotKey(item.id, side, session.corner);
        QThreadPool *pool = &tables().pool;
        pool->start([key, id = item.id, bytes, side] {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            const QImage image = renderThumb(reader, cappedSize(side), false);
            if (!image.isNull())
                storeThumb(key, image);
            ThumbnailNotifier::notifyRendered(key, id, false);
        });
    }
    {
        QMutexLocker lock(&m_mutex);
        m_pending.remove(item.url);
        --m_activeDownloads;
    }
    startNextDownload();
    downloader->disconnect(this);
    downloader->deleteLater();
}

// --- Files -------------------------------------------------------------------

bool CacheThumbnails::saveData(const QString &id, const QByteArray &bytes)
{
    const QString base = baseDir();
    if (base.isEmpty())
        return false;
    if (!isPositiveId(id)) {
        qInfo().noquote() << "CacheThumbnails::saveData: no file for the id" << id;
        return false;
    }
    const QString path = base + QStringLiteral("s/") + id;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug().noquote() << "CacheThumbnails::saveData not Open: " + path;
        return false;
    }
    const qint64 written = file.write(bytes);
    if (written != bytes.size() || !file.commit()) {
        qDebug() << "CacheThumbnails::saveData sizeCorupt: " << bytes.size() << written;
        file.cancelWriting();
        return false;
    }
    QMutexLocker lock(&tables().pathsMutex);
    tables().thumbPaths.insert(id, path);
    return true;
}

bool CacheThumbnails::writeVideoThumbs(const QString &videoPath, const QString &name,
                                       const QImage &image)
{
    const QString base = baseDir();
    if (base.isEmpty() || name.isEmpty() || videoPath.isEmpty())
        return false;
    const QString path = base + QStringLiteral("v/") + name;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "jpg") || !file.commit()) {
        qDebug().noquote() << "CacheThumbnails::writeVideoThumbs - not save" << path;
        return false;
    }
    QMutexLocker lock(&tables().pathsMutex);
    tables().thumbPaths.insert(videoPath, path);
    return true;
}

bool CacheThumbnails::registerVideoThumb(const QString &videoPath)
{
    const QString base = baseDir();
    if (base.isEmpty())
        return false;
    const QString path = base + QStringLiteral("v/") + QFileInfo(videoPath).completeBaseName();
    if (!QFileInfo(path).isFile())
        return false;
    QMutexLocker lock(&tables().pathsMutex);
    tables().thumbPaths.insert(videoPath, path);
    return true;
}

void CacheThumbnails::dropDamaged(const QString &key, const QString &path, const QString &why)
{
    qWarning().noquote() << "CacheThumbnails: dropping the damaged" << path << "-" << why;
    if (!path.isEmpty())
        QFile::remove(path);
    QMutexLocker lock(&tables().pathsMutex);
    if (tables().thumbPaths.value(key) == path)
        tables().thumbPaths.remove(key);
}

// --- Tables --------------------------------------------------------------------

bool CacheThumbnails::hasFailedDownload(const QString &id)
{
    QMutexLocker lock(&tables().pathsMutex);
    return tables().failedIds.contains(id);
}

bool CacheThumbnails::contains(const QString &key)
{
    QMutexLocker lock(&tables().pathsMutex);
    return tables().thumbPaths.contains(key);
}

QString CacheThumbnails::thumbPath(const QString &key)
{
    QMutexLocker lock(&tables().pathsMutex);
    return tables().thumbPaths.value(key);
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
    QMutexLocker lock(&tables().thumbsMutex);
    const QImage *found = tables().thumbs.object(key);
    if (!found)
        return false;
    if (found->isNull()) {
        tables().thumbs.remove(key);
        return false;
    }
    image = *found;
    return true;
}

void CacheThumbnails::storeThumb(const QString &key, const QImage &image)
{
    if (isBusy() || image.isNull())
        return;
    QMutexLocker lock(&tables().thumbsMutex);
    tables().thumbs.insert(key, new QImage(image), int(qMin<qint64>(image.sizeInBytes(), INT_MAX)));
}

void CacheThumbnails::clearPixmaps()
{
    QMutexLocker lock(&tables().thumbsMutex);
    tables().thumbs.clear();
}

void CacheThumbnails::setThumbBudget(qint64 bytes)
{
    QMutexLocker lock(&tables().thumbsMutex);
    tables().thumbs.setMaxCost(int(qMin<qint64>(bytes, INT_MAX)));
}

void CacheThumbnails::setMaxBodyBytes(qint64 bytes)
{
    tables().maxBodyBytes = bytes;
}

void CacheThumbnails::queueRender(const QString &key, const QString &tableKey,
                                  const QString &idOrPath, const QSize &size, bool playIcon)
{
    {
        QMutexLocker lock(&tables().thumbsMutex);
        if (tables().rendering.contains(key))
            return;
        tables().rendering.insert(key);
    }
    ThumbnailNotifier::instance(); // made on the asking thread's side first
    tables().pool.start([key, tableKey, idOrPath, size, playIcon] {
        const QString path = thumbPath(tableKey);
        QFile file(path);
        if (!path.isEmpty() && !isBusy() && file.open(QIODevice::ReadOnly)) {
            QBuffer buffer;
            buffer.setData(file.readAll());
            file.close();
            buffer.open(QIODevice::ReadOnly);
            QString error = damageOf(buffer.data());
            QImage image;
            if (error.isEmpty()) {
                QImageReader reader(&buffer);
                image = renderThumb(reader, size, playIcon, &error);
            }
            if (image.isNull())
                dropDamaged(tableKey, path, error);
            else
                storeThumb(key, image);
        }
        {
            QMutexLocker lock(&tables().thumbsMutex);
            tables().rendering.remove(key);
        }
        ThumbnailNotifier::notifyRendered(key, idOrPath, playIcon);
    });
}

QImage CacheThumbnails::screenshotThumb(const QString &id, const QSize &size, int corner)
{
    if (!isPositiveId(id))
        return {};
    const QString key = screenshotKey(id, size, corner);
    QImage image;
    if (findThumb(key, image))
        return image;
    if (contains(id) && !isBusy())
        queueRender(key, id, id, cappedSize(size), false);
    return {};
}

QImage CacheThumbnails::videoThumb(const QString &videoPath, const QSize &size, int corner)
{
    if (videoPath.isEmpty())
        return {};
    const QString key = videoKey(videoPath, size, corner);
    QImage image;
    if (findThumb(key, image))
        return image;
    if (contains(videoPath) && !isBusy())
        queueRender(key, videoPath, videoPath, cappedSize(size), true);
    return {};
}

void CacheThumbnails::waitForRenderings()
{
    tables().pool.waitForDone();
}

QImage CacheThumbnails::renderThumb(QImageReader &reader, const QSize &requested, bool playIcon,
                                    QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    if (isGuiThread()) {
        qWarning() << "CacheThumbnails::renderThumb refused on the GUI thread";
        return fail(QStringLiteral("not rendered on the GUI thread"));
    }
    const QSize source = reader.size();
    if (!source.isValid() || source.isEmpty())
        return fail(QStringLiteral("no picture: ") + reader.errorString());
    if (!fitsDecoding(source))
        return fail(QStringLiteral("picture of %1 x %2 too large")
                        .arg(source.width())
                        .arg(source.height()));
    int w = requested.width();
    int h = requested.height();
    if (w <= 0 || h <= 0)
        return fail(QStringLiteral("empty size"));
    if (source.width() < w)
        w = h = source.width();
    if (source.height() < h)
        w = h = source.height();
    // Scaled to cover the w x h box.
    QSize scaled;
    if (source.width() < source.height())
        scaled = QSize(w, qMax(1, qRound(double(source.height()) * w / source.width())));
    else
        scaled = QSize(qMax(1, qRound(double(source.width()) * h / source.height())), h);
    reader.setScaledSize(scaled);
    const QImage picture = reader.read();
    if (picture.isNull())
        return fail(QStringLiteral("cannot decode: ") + reader.errorString());

    QImage out(w, h, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(
        QPoint((w - 1) / 2 - (picture.width() - 1) / 2, (h - 1) / 2 - (picture.height() - 1) / 2),
        picture);
    if (playIcon) {
        QSvgRenderer icon(QStringLiteral(":/assets/images/playIcon.svg"));
        const int bw = qRound(w * 0.25);
        const int bh = qRound(h * 0.25);
        const QSizeF iconSize = icon.defaultSize();
        if (icon.isValid() && iconSize.height() > 0) {
            const double iw = iconSize.width() * bh / iconSize.height();
            const QRectF box((w - 1) / 2 - (bw - 1) / 2, (h - 1) / 2 - (bh - 1) / 2, bw, bh);
            icon.render(&painter, QRectF(box.x(), box.y(), qMin<double>(iw, bw), bh));
        }
    }
    painter.end();
    return out;
}

QPixmap CacheThumbnails::loadScreenshotSource(const QString &id)
{
    return QPixmap::fromImage(loadScreenshotImage(id));
}

QImage CacheThumbnails::loadScreenshotImage(const QString &id)
{
    if (isBusy())
        return {};
    const QString path = thumbPath(id);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QString damage = damageOf(bytes);
    if (!damage.isEmpty() || !fitsDecoding(reader.size())) {
        dropDamaged(id, path,
                    damage.isEmpty() ? QStringLiteral("no picture, or too large") : damage);
        return {};
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        dropDamaged(id, path, reader.errorString());
        return {};
    }
    const JpgExif exif = readExif(bytes);
    if (exif.dateTime.isValid() && !exif.software.isEmpty())
        storeRecordOnGuiThread(id, exif);
    return image;
}
