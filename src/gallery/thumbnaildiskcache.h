#pragma once

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

struct JpgExif;

// The gallery's files on disk: the user's screenshots in
// "<app data>/cache/s" (file name the id) and JPEG thumbnails of the
// recordings in "<app data>/cache/v" (file name the recording's complete base
// name), registered in ThumbnailTables as they are found or written. Damaged
// files are dropped as they are read.
class ThumbnailDiskCache
{
public:
    // Builds the table of "s" for a known user (creating both folders); false
    // and no folder without an e-mail address.
    bool init(const QString &email);
    // "<app data>/cache/", empty until init() found a user.
    QString baseDir() const;

    // Stores downloaded bytes as "s/<id>"; only a positive decimal id names a file.
    bool saveData(const QString &id, const QByteArray &bytes);
    // Stores a recording's thumbnail as "v/<name>" and registers it.
    bool writeVideoThumbs(const QString &videoPath, const QString &name, const QImage &image);
    // Registers the thumbnail file of a recording when it exists.
    bool registerVideoThumb(const QString &videoPath);
    // Removes the files of "v" not named, and those of "s" not listed.
    void pruneVideoThumbs(const QSet<QString> &names) const;
    void pruneScreenshots(const QSet<QString> &ids) const;

    // Removes the file and forgets it while the table still names it.
    static void dropDamaged(const QString &key, const QString &path, const QString &why);
    // Why bytes read from the cache are no whole picture, or empty when they
    // may be.
    static QString damageOf(const QByteArray &bytes);
    static bool isPositiveId(const QString &id);
    // The EXIF Software text and DateTimeOriginal of JPEG bytes; empty and
    // null for anything else.
    static JpgExif readExif(const QByteArray &bytes);
    // Hands an EXIF record to the image downloader's table on the GUI thread.
    static void storeRecord(const QString &id, const JpgExif &record);
    // The full picture of a cached screenshot, for any thread; null when it
    // is not cached or does not decode, which also drops the file.
    static QImage loadScreenshotImage(const QString &id);
    // The recordings of folder, oldest first.
    static QStringList localVideos(const QString &folder);

private:
    mutable QMutex m_mutex; // m_baseDir
    QString m_baseDir;
};
