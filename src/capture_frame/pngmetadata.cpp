#include "pngmetadata.h"

#include "core/globals.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <zlib.h>

namespace pngmetadata {

namespace {

// Names the service in the "Comment" and "Description" entries.
const char kServiceLabel[] = "tavo.app";
constexpr int kChunkOverhead = 12; // length, type and CRC

const QByteArray &signature()
{
    static const QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    return bytes;
}

quint32 readBigEndian32(const QByteArray &bytes, qint64 at)
{
    const auto *p = reinterpret_cast<const quint8 *>(bytes.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

void appendBigEndian32(QByteArray &out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

bool signatureMatches(const QByteArray &png)
{
    const QByteArray head = png.left(signature().size());
    for (int i = 0; i < signature().size(); ++i) {
        if (i >= head.size() || head[i] != signature()[i]) {
            qInfo() << "checking signature failed at i:" << i << "file is not PNG"
                    << head.toHex(' ') << "vs" << signature().toHex(' ');
            return false;
        }
    }
    return true;
}

struct Chunk
{
    QByteArray type;
    quint32 length = 0;
    quint32 crc = 0;
    qint64 end = 0; // the position after the chunk
};

// The chunk at pos, when it lies wholly inside png.
bool readChunk(const QByteArray &png, qint64 pos, Chunk &chunk)
{
    if (png.size() - pos < kChunkOverhead)
        return false;
    chunk.length = readBigEndian32(png, pos);
    if (chunk.length > quint32(png.size() - pos - kChunkOverhead))
        return false;
    chunk.type = png.mid(int(pos + 4), 4);
    chunk.crc = readBigEndian32(png, pos + 8 + chunk.length);
    chunk.end = pos + kChunkOverhead + chunk.length;
    return true;
}

void logChunk(const Chunk &chunk)
{
    qInfo().noquote() << QStringLiteral("PNG: found %1 chunk, %2B, CRC: %3")
                             .arg(QString::fromLatin1(chunk.type))
                             .arg(chunk.length)
                             .arg(chunk.crc);
}

// Logs the chunks from pos to the end; a chunk that runs past the end stops
// the walk with a warning.
void logChunksFrom(const QByteArray &png, qint64 pos)
{
    Chunk chunk;
    while (pos < png.size()) {
        if (!readChunk(png, pos, chunk)) {
            qWarning() << "PNG: chunk at" << pos << "runs past the end of the file";
            return;
        }
        logChunk(chunk);
        pos = chunk.end;
    }
}

} // namespace

QByteArray withTextEntries(const QByteArray &bytes, const QString &suffix, const QDateTime &now)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    const QImage image = reader.read();
    if (image.isNull())
        return bytes;

    QByteArray encoded;
    QBuffer out(&encoded);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, suffix.toLatin1());
    const QString time = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString comment = QStringLiteral("%1 %2").arg(QLatin1String(kServiceLabel), time);
    writer.setText(QStringLiteral("CreationTime"), time);
    writer.setText(QStringLiteral("Software"), Globals::appTitle());
    writer.setText(QStringLiteral("OS"), Globals::osName());
    writer.setText(QStringLiteral("Comment"), comment);
    if (writer.supportsOption(QImageIOHandler::Description))
        writer.setText(QStringLiteral("Description"), comment);
    if (!writer.write(image)) {
        qWarning() << "PNG: cannot write the text entries:" << writer.errorString();
        return bytes;
    }
    return encoded;
}

bool insertExifChunk(QByteArray &png, const QByteArray &tiff)
{
    if (!signatureMatches(png))
        return false;

    qint64 pos = signature().size();
    Chunk chunk;
    for (;;) {
        if (pos >= png.size())
            return false; // no IHDR chunk: nothing to insert after
        if (!readChunk(png, pos, chunk)) {
            qWarning() << "PNG: chunk at" << pos << "runs past the end of the file";
            return false;
        }
        logChunk(chunk);
        pos = chunk.end;
        if (chunk.type == "IHDR")
            break;
    }

    QByteArray exif;
    exif.reserve(kChunkOverhead + tiff.size());
    appendBigEndian32(exif, quint32(tiff.size()));
    exif.append("eXIf");
    exif.append(tiff);
    // The CRC covers the chunk's type and data.
    const auto *typeAndData = reinterpret_cast<const Bytef *>(exif.constData()) + 4;
    const uLong crc = crc32(0, typeAndData, uInt(exif.size() - 4));
    appendBigEndian32(exif, quint32(crc));
    png.insert(int(pos), exif);
    logChunksFrom(png, pos);
    return true;
}

} // namespace pngmetadata
