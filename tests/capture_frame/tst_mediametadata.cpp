#include "capture_frame/mediametadata.h"
#include "core/globals.h"
#include "platform/exif/exifheader.h"
#include "platform/exif/jpegstream.h"

#include "../platform/jpegfixtures.h"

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

// Collects the messages logged while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(collect);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList &lines() const { return m_lines; }
    bool has(const QString &text) const
    {
        return std::any_of(m_lines.cbegin(), m_lines.cend(),
                           [&](const QString &line) { return line.contains(text); });
    }

private:
    static void collect(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (s_lines)
            s_lines->append(text);
    }
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// A buffer that claims to be a stream without random access.
class SequentialBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    bool isSequential() const override { return true; }
};

QByteArray rewritten(const QByteArray &bytes, bool *ok = nullptr)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadWrite);
    const bool result = rewriteJpegExif(&buffer);
    if (ok)
        *ok = result;
    return copy;
}

// The stream without its APP1 segments: what the writer must leave alone.
QByteArray withoutApp1(const QByteArray &bytes)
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

QVector<int> app1Indexes(const QByteArray &bytes)
{
    QVector<int> indexes;
    const auto stream = JpegStream::parse(bytes);
    for (int i = 0; stream && i < stream->segments().size(); ++i)
        if (stream->segments()[i].marker == JpegStream::APP1)
            indexes.append(i);
    return indexes;
}

QString programSoftware()
{
    return QStringLiteral("Tavo %1").arg(Globals::versionWithOs());
}

bool isProgramExif(const QByteArray &tiff, const QDateTime &from, const QDateTime &to)
{
    ExifHeader header;
    if (!header.loadFromTiff(tiff) || header.software() != programSoftware())
        return false;
    const QDateTime stamp
        = QDateTime::fromString(header.dateTimeOriginal(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return stamp.isValid() && stamp >= from.addSecs(-1) && stamp <= to;
}

QImage decoded(const QByteArray &bytes)
{
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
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
    void platformJpegGetsExifAfterApp0();
    void rewrite_data();
    void rewrite();
    void shorterStreamCutsTheFile();
    void refused_data();
    void refused();
    void sequentialDeviceIsRefused();
    void hostileStreams();
    void jpgExifOpensTheDevice();
    void jpgExifReportsADeviceThatCannotOpen();
    void pngScreenshot();
    void jpegFile();
    void unchangedFiles_data();
    void unchangedFiles();
    void mp4IsOnlyLogged();
    void missingFolder();

private:
    QTemporaryDir m_dir;
};

void TestMediaMetadata::platformJpegGetsExifAfterApp0()
{
    const QByteArray original = encodeJpeg(gradient());
    const QDateTime before = QDateTime::currentDateTime();
    LogCapture log;
    bool ok = false;
    const QByteArray out = rewritten(original, &ok);
    QVERIFY(ok);

    // Identical but for one APP1 segment right after APP0.
    const auto in = JpegStream::parse(original);
    const JpegSegment &app0 = in->segments()[1];
    const int app0End = app0.payloadOffset + app0.payloadSize;
    const int app1Size = out.size() - original.size();
    QCOMPARE(out.left(app0End), original.left(app0End));
    QCOMPARE(out.mid(app0End + app1Size), original.mid(app0End));
    QCOMPARE(out.mid(app0End, 2), QByteArray("\xFF\xE1", 2));
    QCOMPARE(int(quint8(out[app0End + 2]) << 8 | quint8(out[app0End + 3])), app1Size - 2);
    QCOMPARE(out.mid(app0End + 4, 8), QByteArray("Exif\0\0II", 8));
    QVERIFY(
        isProgramExif(out.mid(app0End + 10, app1Size - 10), before, QDateTime::currentDateTime()));
    QCOMPARE(decoded(out), decoded(original));

    QVERIFY(log.has("detected JFIF"));
    QVERIFY(log.has("JPEG::SOI segment detected, segmentId 65496 (0xffd8), no payload"));
    QVERIFY(log.has("JPEG::APP0 segment detected, segmentId 65504 (0xffe0), 16B"));
    QVERIFY(log.has("JPEG::DQT segment detected, segmentId 65499 (0xffdb), 67B"));
    QVERIFY(log.has("JPEG: no EXIF was present, inserting new one after APP0..."));
    QVERIFY(log.has(QStringLiteral("%1 bytes of entropy-coded data").arg(in->entropySize())));
    QVERIFY(log.has("JPEG::EOI segment detected, segmentId 65497 (0xffd9), no payload"));
}

void TestMediaMetadata::rewrite_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QVector<int>>("exifAt"); // segment indexes of the output's APP1s
    QTest::addColumn<bool>("picture");

    const QByteArray plain = encodeJpeg(gradient());
    const auto stream = JpegStream::parse(plain);
    const JpegSegment &app0 = stream->segments()[1];
    const QByteArray soi = plain.left(2);
    const QByteArray app0Bytes = plain.mid(2, app0.payloadSize + 4);
    const QByteArray tables = plain.mid(2 + app0Bytes.size());
    const QByteArray oldExif = segment(JpegStream::APP1, "Exif" + QByteArray(4000, '\x01'));
    const QByteArray xmp = segment(JpegStream::APP1, "http://ns.adobe.com/xap/1.0/\0<x/>");

    QTest::newRow("old EXIF replaced")
        << soi + app0Bytes + oldExif + tables << QVector<int> {2} << true;
    QTest::newRow("EXIF and XMP both replaced")
        << soi + app0Bytes + oldExif + xmp + tables << QVector<int> {2, 3} << true;
    QTest::newRow("XMP only: replaced, none added")
        << soi + app0Bytes + xmp + tables << QVector<int> {2} << true;
    QTest::newRow("no APP0: left as it was") << soi + tables << QVector<int> {} << true;
    QTest::newRow("two APP0: after each")
        << soi + app0Bytes + app0Bytes + tables << QVector<int> {2, 4} << true;
    QTest::newRow("progressive") << encodeJpeg(gradient(64, 48), true) << QVector<int> {2} << true;
    QTest::newRow("bytes after end of image") << plain + "tail" << QVector<int> {2} << false;
}

void TestMediaMetadata::rewrite()
{
    QFETCH(QByteArray, input);
    QFETCH(QVector<int>, exifAt);
    QFETCH(bool, picture);
    const QDateTime before = QDateTime::currentDateTime();
    bool ok = false;
    const QByteArray out = rewritten(input, &ok);
    QVERIFY(ok);
    QCOMPARE(app1Indexes(out), exifAt);
    QCOMPARE(withoutApp1(out), withoutApp1(input));
    const auto stream = JpegStream::parse(out);
    for (int index : exifAt) {
        const QByteArray payload = stream->payload(stream->segments()[index]);
        QVERIFY(payload.startsWith(ExifHeader::jpegPrefix()));
        QVERIFY(isProgramExif(payload.mid(6), before, QDateTime::currentDateTime()));
    }
    if (picture)
        QCOMPARE(decoded(out), decoded(input));
    if (exifAt.isEmpty())
        QCOMPARE(out, input);
}

void TestMediaMetadata::shorterStreamCutsTheFile()
{
    const QByteArray plain = encodeJpeg(gradient());
    const QByteArray bulky
        = plain.left(20) + segment(JpegStream::APP1, QByteArray(9000, 'x')) + plain.mid(20);
    const QString path = m_dir.filePath("bulky.jpeg");
    writeFile(path, bulky);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(rewriteJpegExif(&file));
    file.close();
    const QByteArray out = readFile(path);
    QVERIFY(out.size() < bulky.size());
    QCOMPARE(out, rewritten(bulky).left(out.size()));
    QCOMPARE(withoutApp1(out), plain);
    QCOMPARE(decoded(out), decoded(plain));
}

void TestMediaMetadata::refused_data()
{
    QTest::addColumn<QByteArray>("input");
    const QByteArray plain = encodeJpeg(gradient());
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\0", 12);
    QTest::newRow("cut in the tables") << plain.left(60);
    QTest::newRow("cut after the scan header") << plain.left(plain.indexOf("\xFF\xDA") + 14);
    QTest::newRow("segment longer than the stream") << plain.left(2)
            + "\xFF\xE0\x7F\xFF"
              "JFIF";
}

void TestMediaMetadata::refused()
{
    QFETCH(QByteArray, input);
    bool ok = true;
    QCOMPARE(rewritten(input, &ok), input);
    QVERIFY(!ok);
}

void TestMediaMetadata::sequentialDeviceIsRefused()
{
    QByteArray bytes = encodeJpeg(gradient());
    const QByteArray original = bytes;
    SequentialBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    QVERIFY(!rewriteJpegExif(&buffer));
    QCOMPARE(buffer.pos(), 0);
    QCOMPARE(bytes, original);
}

void TestMediaMetadata::hostileStreams()
{
    // Cuts and mutated header bytes: either refused and untouched, or
    // rewritten into a stream that still parses with all but APP1 intact.
    const QByteArray plain = encodeJpeg(gradient(8, 8));
    const int headerEnd = JpegStream::parse(plain)->entropyOffset();
    const LogCapture quiet;
    auto check = [](const QByteArray &input) {
        bool ok = false;
        const QByteArray out = rewritten(input, &ok);
        return ok ? withoutApp1(out) == withoutApp1(input) : out == input;
    };
    for (int cut = 0; cut < plain.size(); ++cut)
        QVERIFY2(check(plain.left(cut)), qPrintable(QString::number(cut)));
    for (int at = 0; at < headerEnd; ++at) {
        for (char value : {'\x00', '\x02', '\xFF', '\xE1', '\xDA'}) {
            QByteArray mutated = plain;
            mutated[at] = value;
            QVERIFY2(check(mutated), qPrintable(QString::number(at)));
        }
    }
}

void TestMediaMetadata::jpgExifOpensTheDevice()
{
    // As the callers do it: the picture saved into a buffer left open for
    // writing only.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(gradient().save(&buffer, "JPEG", 80));
    const QByteArray original = bytes;
    jpgExif(&buffer);
    QVERIFY(buffer.isOpen());
    QCOMPARE(app1Indexes(bytes), QVector<int> {2});
    QCOMPARE(withoutApp1(bytes), original);

    // A closed buffer is opened too.
    QByteArray again = original;
    QBuffer closed(&again);
    jpgExif(&closed);
    QVERIFY(closed.isOpen());
    QCOMPARE(app1Indexes(again), QVector<int> {2});
    QCOMPARE(withoutApp1(again), original);
}

void TestMediaMetadata::jpgExifReportsADeviceThatCannotOpen()
{
    QFile file(m_dir.filePath("no/such/folder/shot.jpg"));
    QTest::ignoreMessage(QtWarningMsg, "jpgExif not open");
    jpgExif(&file);
    QVERIFY(!file.isOpen());
}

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
        QVERIFY2(log.has(logged.contains("%1") ? logged.arg(path) : logged),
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
    QVERIFY(log.has(QStringLiteral("MP4: found ftyp atom, %1B").arg(bigEndian32(original, 0))));
    QVERIFY(log.has("MP4: found moov atom"));
    QVERIFY(log.has("MP4: found mvhd atom")); // inside moov
    QVERIFY(log.has("MP4: found stsd atom")); // inside moov/trak/mdia/minf/stbl
    QVERIFY(log.has("MP4: found mdat atom"));
    QVERIFY(log.has("major_brand="));
    QVERIFY(log.has("description=meta test"));
}

void TestMediaMetadata::missingFolder()
{
    for (const char *name : {"no/such/shot.png", "no/such/shot.mp4", "missing.jpg"})
        QVERIFY(!updateMediaMetadata(m_dir.filePath(name)));
    QVERIFY(!QFile::exists(m_dir.filePath("missing.jpg")));
}

QTEST_MAIN(TestMediaMetadata)
#include "tst_mediametadata.moc"
