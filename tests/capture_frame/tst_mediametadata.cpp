#include "capture_frame/mediametadata.h"
#include "core/globals.h"
#include "platform/exif/exifheader.h"

#include "../platform/jpegfixtures.h"
#include "logcapture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <png.h>
#include <zlib.h>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace jpegfixtures;

namespace {

bool isProgramExif(const QByteArray &tiff, const QDateTime &from, const QDateTime &to)
{
    return isExifStamp(tiff, QStringLiteral("Tavo %1").arg(Globals::versionWithOs()), from, to);
}

quint32 bigEndian32(const QByteArray &bytes, int at)
{
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16
        | quint32(quint8(bytes[at + 2])) << 8 | quint8(bytes[at + 3]);
}

struct PngChunk
{
    QByteArray type;
    QByteArray data;
    bool crcValid = false;
};

// The chunks of a PNG file, each CRC checked with zlib.
QVector<PngChunk> pngChunks(const QByteArray &png)
{
    QVector<PngChunk> chunks;
    int pos = 8;
    while (pos + 12 <= png.size()) {
        const int length = int(bigEndian32(png, pos));
        PngChunk chunk;
        chunk.type = png.mid(pos + 4, 4);
        chunk.data = png.mid(pos + 8, length);
        const QByteArray covered = png.mid(pos + 4, length + 4);
        const uLong crc
            = crc32(0, reinterpret_cast<const Bytef *>(covered.constData()), uInt(covered.size()));
        chunk.crcValid = crc == bigEndian32(png, pos + 8 + length);
        chunks.append(chunk);
        pos += 12 + length;
    }
    return chunks;
}

// Decodes a PNG with libpng; empty on any error.
QImage decodedByLibpng(const QByteArray &png)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.constData(), size_t(png.size())))
        return {};
    image.format = PNG_FORMAT_BGRA;
    QImage result(int(image.width), int(image.height), QImage::Format_ARGB32);
    if (!png_image_finish_read(&image, nullptr, result.bits(), result.bytesPerLine(), nullptr))
        return {};
    return result.convertToFormat(QImage::Format_RGB32);
}

// A one-frame MP4 written by libavformat with a description.
bool writeMp4(const QString &path)
{
    AVFormatContext *context = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_alloc_output_context2(&context, nullptr, "mp4", name.constData()) < 0)
        return false;
    AVStream *stream = avformat_new_stream(context, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_MJPEG;
    stream->codecpar->width = 32;
    stream->codecpar->height = 24;
    stream->time_base = {1, 25};
    av_dict_set(&context->metadata, "description", "meta test", 0);
    bool ok = avio_open(&context->pb, name.constData(), AVIO_FLAG_WRITE) >= 0
        && avformat_write_header(context, nullptr) >= 0;
    if (ok) {
        const QByteArray frame = encodeJpeg(gradient());
        AVPacket *packet = av_packet_alloc();
        av_new_packet(packet, frame.size());
        std::copy(frame.cbegin(), frame.cend(), packet->data);
        packet->stream_index = 0;
        packet->pts = packet->dts = 0;
        packet->duration = 1;
        packet->flags |= AV_PKT_FLAG_KEY;
        ok = av_interleaved_write_frame(context, packet) >= 0 && av_write_trailer(context) >= 0;
        av_packet_free(&packet);
    }
    avio_closep(&context->pb);
    avformat_free_context(context);
    return ok;
}

} // namespace

class TestMediaMetadata : public QObject
{
    Q_OBJECT

private slots:
    void pngScreenshot();
    void jpegFile();
    void unchangedFiles_data();
    void unchangedFiles();
    void mp4IsOnlyLogged();
    void missingFolder();

private:
    QTemporaryDir m_dir;
};

void TestMediaMetadata::pngScreenshot()
{
    const QString path = m_dir.filePath("Tavo_0503_1407.png");
    const QImage image = gradient(40, 30);
    QVERIFY(image.save(path, "PNG"));
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(updateMediaMetadata(path));
    const QByteArray png = readFile(path);

    const QVector<PngChunk> chunks = pngChunks(png);
    QVERIFY(chunks.size() > 3);
    QCOMPARE(chunks[0].type, QByteArray("IHDR"));
    QCOMPARE(chunks[1].type, QByteArray("eXIf"));
    QVERIFY(chunks[1].data.startsWith("II"));
    QVERIFY(isProgramExif(chunks[1].data, before, QDateTime::currentDateTime()));
    for (const PngChunk &chunk : chunks)
        QVERIFY2(chunk.crcValid, chunk.type.constData());
    QCOMPARE(std::count_if(chunks.cbegin(), chunks.cend(),
                           [](const PngChunk &c) { return c.type == "eXIf"; }),
             1);
    QCOMPARE(decodedByLibpng(png), image);

    QImageReader reader(path);
    const QString stamp = reader.text("CreationTime");
    QVERIFY(QDateTime::fromString(stamp, "yyyy-MM-dd HH:mm:ss") >= before.addSecs(-1));
    QCOMPARE(reader.text("Software"), Globals::appTitle());
    QCOMPARE(reader.text("OS"), Globals::osName());
    QCOMPARE(reader.text("Comment"), QStringLiteral("tavo.app %1").arg(stamp));
    QCOMPARE(reader.text("Description"), reader.text("Comment"));
}

void TestMediaMetadata::jpegFile()
{
    const QString path = m_dir.filePath("picture.jpg");
    const QByteArray original = encodeJpeg(gradient());
    writeFile(path, original);
    QVERIFY(updateMediaMetadata(path));
    const QByteArray out = readFile(path);
    QCOMPARE(app1Indexes(out), QVector<int> {2});
    QCOMPARE(withoutApp1(out), original);
    ExifHeader header;
    QVERIFY(header.loadFromJpeg(out));
    QCOMPARE(header.software(), QStringLiteral("Tavo %1").arg(Globals::versionWithOs()));
}

void TestMediaMetadata::unchangedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("logged");
    QTest::newRow("not a PNG") << "fake.png" << QByteArray("GIF89a....") << "file is not PNG";
    QTest::newRow("PNG without chunks")
        << "empty.png" << QByteArray("\x89PNG\r\n\x1a\n", 8) << QString();
    QTest::newRow("PNG cut in IHDR")
        << "cut.png" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) << "runs past the end";
    QTest::newRow("bitmap") << "shot.bmp" << QByteArray("BM....")
                            << "updating metadata for %1 not yet supported";
    QTest::newRow("JPEG cut short")
        << "cut.jpg" << encodeJpeg(gradient()).left(90) << "rewriteJpegExif: not rewritten";
}

void TestMediaMetadata::unchangedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, logged);
    const QString path = m_dir.filePath(name);
    writeFile(path, bytes);
    LogCapture log;
    QVERIFY(updateMediaMetadata(path));
    QCOMPARE(readFile(path), bytes);
    if (!logged.isEmpty())
        QVERIFY2(log.contains(logged.contains("%1") ? logged.arg(path) : logged),
                 qPrintable(log.lines().join('\n')));
}

void TestMediaMetadata::mp4IsOnlyLogged()
{
    const QString path = m_dir.filePath("Tavo_0503_1407.mp4");
    QVERIFY(writeMp4(path));
    const QByteArray original = readFile(path);
    LogCapture log;
    QVERIFY(updateMediaMetadata(path));
    QCOMPARE(readFile(path), original);
    QVERIFY(
        log.contains(QStringLiteral("MP4: found ftyp atom, %1B").arg(bigEndian32(original, 0))));
    QVERIFY(log.contains("MP4: found moov atom"));
    QVERIFY(log.contains("MP4: found mvhd atom")); // inside moov
    QVERIFY(log.contains("MP4: found stsd atom")); // inside moov/trak/mdia/minf/stbl
    QVERIFY(log.contains("MP4: found mdat atom"));
    QVERIFY(log.contains("major_brand="));
    QVERIFY(log.contains("description=meta test"));
}

void TestMediaMetadata::missingFolder()
{
    for (const char *name : {"no/such/shot.png", "no/such/shot.mp4", "missing.jpg"})
        QVERIFY(!updateMediaMetadata(m_dir.filePath(name)));
    QVERIFY(!QFile::exists(m_dir.filePath("missing.jpg")));
}

QTEST_MAIN(TestMediaMetadata)
#include "tst_mediametadata.moc"
