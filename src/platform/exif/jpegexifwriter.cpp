#include "jpegexifwriter.h"

#include "platform/exif/exifheader.h"
#include "platform/exif/jpegstream.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QFileDevice>
#include <QHash>

namespace {

// Marker names, used only in the walk's log lines.
QString markerName(quint16 marker)
{
    static const QHash<quint16, QString> names {
        {0xFFD8, QStringLiteral("SOI")},  {0xFFC0, QStringLiteral("SOF0")},
        {0xFFC2, QStringLiteral("SOF2")}, {0xFFC4, QStringLiteral("DHT")},
        {0xFFDB, QStringLiteral("DQT")},  {0xFFFE, QStringLiteral("COM")},
        {0xFFDD, QStringLiteral("DRI")},  {0xFFDA, QStringLiteral("SOS")},
        {0xFFD0, QStringLiteral("RST")},  {0xFFE0, QStringLiteral("APP")},
        {0xFFE1, QStringLiteral("EXIF")}, {0xFFD9, QStringLiteral("EOI")},
    };
    return names.value(marker);
}

void logSegment(const JpegSegment &segment)
{
    const quint16 marker = segment.marker;
    const QString id = QStringLiteral("segmentId %1 (0x%2)").arg(marker).arg(marker, 0, 16);
    const QString bytes = QStringLiteral("%1B").arg(segment.payloadSize + 2);
    QString name;
    if (marker == JpegStream::SOI || marker == JpegStream::EOI || marker == JpegStream::SOS
        || marker == 0xFFC0 || marker == 0xFFC2 || marker == 0xFFC4 || marker == 0xFFDB
        || marker == 0xFFDD || marker == 0xFFFE)
        name = markerName(marker);
    else if ((marker >= 0xFFE0 && marker <= 0xFFEF) || marker == 0xFFDC || marker == 0xFFDE
             || marker == 0xFFDF)
        name = markerName(JpegStream::APP0) + QString::number(int(marker) - 0xFFE0);
    else if (marker < JpegStream::SOI)
        name = markerName(0xFFD0) + QString::number(int(marker) - 0xFFD0);
    else
        return; // 0xFFF0 to 0xFFFD and 0xFFFF: not logged
    qInfo().noquote() << QStringLiteral("JPEG::%1 segment detected, %2, %3")
                             .arg(name, id,
                                  segment.hasLength ? bytes : QStringLiteral("no payload"));
}

void logWalk(const JpegStream &stream)
{
    if (stream.segments().size() > 1 && stream.segments()[1].marker == JpegStream::APP0)
        qInfo() << "detected JFIF";
    for (const JpegSegment &segment : stream.segments()) {
        logSegment(segment);
        if (segment.marker == JpegStream::SOS)
            qInfo() << stream.entropySize() << "bytes of entropy-coded data";
    }
}

// The stream with every APP1 segment replaced by exif and, when it had none,
// exif inserted after each APP0 segment.
QByteArray withExif(const JpegStream &stream, const QByteArray &exif)
{
    bool exifPresent = false;
    for (const JpegSegment &segment : stream.segments())
        exifPresent = exifPresent || segment.marker == JpegStream::APP1;

    QByteArray out;
    out.reserve(stream.bytes().size() + exif.size() + 4);
    for (const JpegSegment &segment : stream.segments()) {
        if (segment.marker == JpegStream::APP1) {
            qInfo() << "JPEG: EXIF was present, replacing with new one...";
            JpegStream::appendSegment(out, JpegStream::APP1, true, exif);
        } else {
            stream.appendOriginal(out, segment);
        }
        if (segment.marker == JpegStream::SOS)
            stream.appendEntropy(out);
        if (segment.marker == JpegStream::APP0 && !exifPresent) {
            qInfo() << "JPEG: no EXIF was present, inserting new one after APP0...";
            JpegStream::appendSegment(out, JpegStream::APP1, true, exif);
        }
    }
    return out;
}

// Cuts the device to size; false for a device that cannot be cut.
bool cutDevice(QIODevice *device, qint64 size)
{
    if (auto *file = qobject_cast<QFileDevice *>(device))
        return file->resize(size);
    if (auto *buffer = qobject_cast<QBuffer *>(device)) {
        buffer->buffer().truncate(int(size));
        return buffer->seek(size);
    }
    return false;
}

bool canCut(QIODevice *device)
{
    return qobject_cast<QFileDevice *>(device) || qobject_cast<QBuffer *>(device);
}

bool writeBack(QIODevice *device, const QByteArray &out, qint64 oldSize)
{
    const bool shorter = out.size() < oldSize;
    if (shorter && !canCut(device)) {
        qWarning()
            << "rewriteJpegExif: the rewritten stream is shorter and the device cannot be cut";
        return false;
    }
    if (!device->seek(0) || device->write(out) != out.size()) {
        qWarning() << "rewriteJpegExif: cannot write the stream:" << device->errorString();
        return false;
    }
    if (shorter && !cutDevice(device, out.size())) {
        qWarning() << "rewriteJpegExif: cannot cut the stream:" << device->errorString();
        return false;
    }
    return true;
}

} // namespace

void jpgExif(QIODevice *device, const QString &software)
{
    const bool readWrite = (device->openMode() & QIODevice::ReadWrite) == QIODevice::ReadWrite;
    if (device->isOpen() && !readWrite)
        device->close();
    if (!readWrite && !device->open(QIODevice::ReadWrite)) {
        qWarning() << "jpgExif not open";
        return;
    }
    rewriteJpegExif(device, software);
}

namespace {

bool rewriteWithHeader(QIODevice *device, const ExifHeader &header)
{
    if (device->isSequential() || !device->seek(0))
        return false;
    const QByteArray bytes = device->readAll();
    if (!bytes.startsWith("\xFF\xD8")) {
        device->seek(0);
        return false;
    }
    QString error;
    const auto stream = JpegStream::parse(bytes, JpegStream::Extent::Whole, &error);
    if (!stream) {
        qWarning().noquote() << "rewriteJpegExif: not rewritten:" << error;
        device->seek(0);
        return false;
    }
    logWalk(*stream);
    const QByteArray exif = header.toJpegPayload();
    if (exif.isEmpty()) {
        qWarning() << "rewriteJpegExif: the EXIF block does not fit into a segment";
        device->seek(0);
        return false;
    }
    return writeBack(device, withExif(*stream, exif), bytes.size());
}

} // namespace

bool rewriteJpegExif(QIODevice *device, const QString &software)
{
    return rewriteWithHeader(device, ExifHeader::stamp(software));
}

bool rewriteJpegExifTags(QIODevice *device, const QDateTime &dateTimeOriginal,
                         const QString &software, const std::optional<QString> &imageDescription)
{
    return rewriteWithHeader(device,
                             ExifHeader::stamp(software, dateTimeOriginal, imageDescription));
}
