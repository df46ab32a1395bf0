#include "gallery/thumbnaildiskcache.h"

#include "entities/imagedownloader.h"
#include "entities/jpgexif.h"
#include "gallery/recordingname.h"
#include "gallery/thumbnaildecodelimit.h"
#include "gallery/thumbnailtables.h"
#include "platform/exif/exifheader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

bool ThumbnailDiskCache::init(const QString &email)
{
    if (email.isEmpty()) {
        qInfo() << "CacheThumbnails: no known user email, can't init db";
        return false;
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
    ThumbnailTables &tables = ThumbnailTables::shared();
    for (const QFileInfo &file : files) {
        if (isPositiveId(file.fileName()))
            tables.insertPath(file.fileName(), file.absoluteFilePath());
    }
    return true;
}

QString ThumbnailDiskCache::baseDir() const
{
    QMutexLocker lock(&m_mutex);
    return m_baseDir;
}

bool ThumbnailDiskCache::saveData(const QString &id, const QByteArray &bytes)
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
    ThumbnailTables::shared().insertPath(id, path);
    return true;
}

bool ThumbnailDiskCache::writeVideoThumbs(const QString &videoPath, const QString &name,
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
    ThumbnailTables::shared().insertPath(videoPath, path);
    return true;
}

bool ThumbnailDiskCache::registerVideoThumb(const QString &videoPath)
{
    const QString base = baseDir();
    if (base.isEmpty())
        return false;
    const QString path = base + QStringLiteral("v/") + QFileInfo(videoPath).completeBaseName();
    if (!QFileInfo(path).isFile())
        return false;
    ThumbnailTables::shared().insertPath(videoPath, path);
    return true;
}

void ThumbnailDiskCache::pruneVideoThumbs(const QSet<QString> &names) const
{
    const QDir folder(baseDir() + QStringLiteral("v"));
    for (const QString &name : folder.entryList(QDir::Files)) {
        if (names.contains(name))
            continue;
        QFile::remove(folder.filePath(name));
        qDebug().noquote() << "CacheThumbnails::loadCachedData() removed non exist: " + name;
    }
}

void ThumbnailDiskCache::pruneScreenshots(const QSet<QString> &ids) const
{
    const QDir folder(baseDir() + QStringLiteral("s"));
    for (const QString &name : folder.entryList(QDir::Files, QDir::Time)) {
        if (ids.contains(name))
            continue;
        QFile::remove(folder.filePath(name));
        ThumbnailTables::shared().removePath(name);
        qDebug().noquote() << "CacheThumbnails::cleanNonExistScreenshots() removed non exist: "
                + name;
    }
}

void ThumbnailDiskCache::dropDamaged(const QString &key, const QString &path, const QString &why)
{
    qWarning().noquote() << "CacheThumbnails: dropping the damaged" << path << "-" << why;
    if (!path.isEmpty())
        QFile::remove(path);
    ThumbnailTables::shared().removePathIf(key, path);
}

// A JPEG must end with its end-of-image marker (a cut one decodes with a
// grey tail otherwise).
QString ThumbnailDiskCache::damageOf(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("empty file");
    if (bytes.startsWith("\xFF\xD8") && !bytes.endsWith("\xFF\xD9"))
        return QStringLiteral("truncated JPEG");
    return {};
}

bool ThumbnailDiskCache::isPositiveId(const QString &id)
{
    if (id.isEmpty() || !std::all_of(id.cbegin(), id.cend(), [](QChar c) {
            return c.isDigit() && c.unicode() < 128;
        }))
        return false;
    bool ok = false;
    return id.toLongLong(&ok) > 0 && ok;
}

JpgExif ThumbnailDiskCache::readExif(const QByteArray &bytes)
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

void ThumbnailDiskCache::storeRecord(const QString &id, const JpgExif &record)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        ImageDownloader::storeUrlRecord(id, record);
        return;
    }
    QMetaObject::invokeMethod(
        app, [id, record] { ImageDownloader::storeUrlRecord(id, record); }, Qt::QueuedConnection);
}

QImage ThumbnailDiskCache::loadScreenshotImage(const QString &id)
{
    ThumbnailTables &tables = ThumbnailTables::shared();
    if (tables.isBusy())
        return {};
    const QString path = tables.path(id);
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
    if (!damage.isEmpty() || !ThumbnailDecodeLimit::fits(reader.size())) {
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
        storeRecord(id, exif);
    return image;
}

QStringList ThumbnailDiskCache::localVideos(const QString &folder)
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
