#include "mediametadata.h"

#include "capture_frame/pngmetadata.h"
#include "core/globals.h"
#include "platform/exif/exifheader.h"
#include "platform/exif/jpegexifwriter.h"
#include "recording/mp4atomlog.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Replaces path with bytes through a temporary file, so that a full disk or
// a crash leaves the file as it was.
void replaceFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qWarning() << "updateMediaMetadata: cannot write" << path << file.errorString();
}

QByteArray jpegFileWithExif(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadWrite);
    rewriteJpegExif(&buffer, Globals::exifSoftware());
    return copy;
}

QByteArray pngFileWithMetadata(const QByteArray &bytes)
{
    QByteArray png = bytes;
    const QByteArray tiff = ExifHeader::stamp(Globals::exifSoftware()).toTiff();
    pngmetadata::insertExifChunk(png, tiff);
    return png;
}

} // namespace

bool updateMediaMetadata(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        qWarning() << "updateMediaMetadata: cannot open" << path << file.errorString();
        return false;
    }
    const bool png = path.contains(QLatin1String(".png"));
    const bool jpg = path.contains(QLatin1String(".jpg"));
    if (png || jpg) {
        const QByteArray bytes = file.readAll();
        file.close();
        QByteArray out = bytes;
        if (png)
            out = pngmetadata::withTextEntries(out, QFileInfo(path).suffix(),
                                               QDateTime::currentDateTime());
        out = jpg ? jpegFileWithExif(out) : pngFileWithMetadata(out);
        if (out != bytes)
            replaceFile(path, out);
    } else if (path.contains(QLatin1String(".mp4"))) {
        logMp4Atoms(file);
    } else {
        qInfo().noquote() << QStringLiteral("updating metadata for %1 not yet supported").arg(path);
    }
    return true;
}
