#pragma once

#include "platform/exif/exifheader.h"
#include "platform/exif/jpegstream.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QVector>

#include <memory>

// Small JPEG pictures and byte helpers shared by the EXIF and metadata tests.
namespace jpegfixtures {

// A w x h picture with a colour gradient, so that every block differs.
inline QImage gradient(int w = 32, int h = 24)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) * 4 % 256));
    return image;
}

// The picture as JPEG from the platform writer (quality 80 as the program
// writes it; progressive when asked).
inline QByteArray encodeJpeg(const QImage &image, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(80);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A copy of bytes in a heap block of exactly their size, viewed without a
// terminating zero: any read past the end is a heap overflow that the
// address sanitizer reports.
class ExactBytes
{
public:
    explicit ExactBytes(const QByteArray &bytes)
        : m_size(bytes.size())
        , m_data(new char[size_t(qMax(1, bytes.size()))])
    {
        std::copy(bytes.cbegin(), bytes.cend(), m_data.get());
    }
    QByteArray view() const { return QByteArray::fromRawData(m_data.get(), m_size); }

private:
    int m_size;
    std::unique_ptr<char[]> m_data;
};

inline QByteArray bigEndian16(quint16 value)
{
    QByteArray out;
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
    return out;
}

// A segment with a length field.
inline QByteArray segment(quint16 marker, const QByteArray &payload)
{
    return bigEndian16(marker) + bigEndian16(quint16(payload.size() + 2)) + payload;
}

// The stream without its APP1 segments: what the EXIF writer must leave
// alone.
inline QByteArray withoutApp1(const QByteArray &bytes)
{
    const auto stream = JpegStream::parse(bytes);
    if (!stream)
        return "unparsable";
    QByteArray out;
    for (const JpegSegment &segment : stream->segments()) {
        if (segment.marker != JpegStream::APP1)
            stream->appendOriginal(out, segment);
        if (segment.marker == JpegStream::SOS)
            stream->appendEntropy(out);
    }
    return out;
}

// The segment indexes of the stream's APP1 segments.
inline QVector<int> app1Indexes(const QByteArray &bytes)
{
    QVector<int> indexes;
    const auto stream = JpegStream::parse(bytes);
    for (int i = 0; stream && i < stream->segments().size(); ++i)
        if (stream->segments()[i].marker == JpegStream::APP1)
            indexes.append(i);
    return indexes;
}

// Whether the TIFF structure is the stamp of software made between from
// (less a second, the stamp has whole seconds) and to.
inline bool isExifStamp(const QByteArray &tiff, const QString &software, const QDateTime &from,
                        const QDateTime &to)
{
    ExifHeader header;
    if (!header.loadFromTiff(tiff) || header.software() != software)
        return false;
    const QDateTime stamp
        = QDateTime::fromString(header.dateTimeOriginal(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return stamp.isValid() && stamp >= from.addSecs(-1) && stamp <= to;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

} // namespace jpegfixtures
