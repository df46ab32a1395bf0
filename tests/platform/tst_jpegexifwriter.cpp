#include "platform/exif/exifheader.h"
#include "platform/exif/jpegexifwriter.h"
#include "platform/exif/jpegstream.h"

#include "exiv2tags.h"
#include "jpegfixtures.h"
#include "logcapture.h"
#include "testneeds.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace jpegfixtures;

namespace {

const QString kSoftware = QStringLiteral("Tavo 9.8.7 Test OS");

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
    const bool result = rewriteJpegExif(&buffer, kSoftware);
    if (ok)
        *ok = result;
    return copy;
}

bool isStamp(const QByteArray &tiff, const QDateTime &from, const QDateTime &to)
{
    return isExifStamp(tiff, kSoftware, from, to);
}

QImage decoded(const QByteArray &bytes)
{
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestJpegExifWriter : public QObject
{
    Q_OBJECT

private slots:
    void platformJpegGetsExifAfterApp0();
    void rewrite_data();
    void rewrite();
    void tags_data() { rewrite_data(); }
    void tags();
    void tagsShorterStreamCutsTheBuffer();
    void shorterStreamCutsTheFile();
    void refused_data();
    void refused();
    void sequentialDeviceIsRefused();
    void hostileStreams();
    void jpgExifOpensTheDevice();
    void jpgExifReportsADeviceThatCannotOpen();

private:
    QTemporaryDir m_dir;
};

void TestJpegExifWriter::platformJpegGetsExifAfterApp0()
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
    QVERIFY(isStamp(out.mid(app0End + 10, app1Size - 10), before, QDateTime::currentDateTime()));
    QCOMPARE(decoded(out), decoded(original));

    QVERIFY(log.contains("detected JFIF"));
    QVERIFY(log.contains("JPEG::SOI segment detected, segmentId 65496 (0xffd8), no payload"));
    QVERIFY(log.contains("JPEG::APP0 segment detected, segmentId 65504 (0xffe0), 16B"));
    QVERIFY(log.contains("JPEG::DQT segment detected, segmentId 65499 (0xffdb), 67B"));
    QVERIFY(log.contains("JPEG: no EXIF was present, inserting new one after APP0..."));
    QVERIFY(log.contains(QStringLiteral("%1 bytes of entropy-coded data").arg(in->entropySize())));
    QVERIFY(log.contains("JPEG::EOI segment detected, segmentId 65497 (0xffd9), no payload"));
}

void TestJpegExifWriter::rewrite_data()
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
    QTest::newRow("data after end of image") << plain + "tail\xFF\xD9" << QVector<int> {2} << false;
    // A frame header and arithmetic-coding tables whose payloads hold words
    // that look like APP1: copied unread, the block goes after APP0.
    QTest::newRow("SOF1 and DAC") << soi + app0Bytes
            + segment(0xFFC1,
                      QByteArray("\x08\xFF\xE1\x00\x04"
                                 "ab",
                                 7))
            + segment(0xFFCC, QByteArray("\xFF\xE1\x00\x02", 4)) + tables
                                  << QVector<int> {2} << false;
}

void TestJpegExifWriter::rewrite()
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
        QVERIFY(isStamp(payload.mid(6), before, QDateTime::currentDateTime()));
    }
    if (picture)
        QCOMPARE(decoded(out), decoded(input));
    if (exifAt.isEmpty())
        QCOMPARE(out, input);
}

void TestJpegExifWriter::tags()
{
    // The tags given, read back by another program, the rest as it was.
    QFETCH(QByteArray, input);
    QFETCH(QVector<int>, exifAt);
    const QDateTime when(QDate(2024, 12, 3), QTime(14, 5, 0), Qt::OffsetFromUTC, 3600);
    for (const std::optional<QString> &description :
         {std::optional<QString>(), std::optional<QString>("Gallery shot 3 \u00e9")}) {
        QByteArray copy = input;
        QBuffer buffer(&copy);
        QVERIFY(buffer.open(QIODevice::ReadWrite));
        QVERIFY(rewriteJpegExifTags(&buffer, when, QStringLiteral("Tavo 2.0"), description));
        QVERIFY(buffer.isOpen());
        QCOMPARE(app1Indexes(copy), exifAt);
        QCOMPARE(withoutApp1(copy), withoutApp1(input));
        if (exifAt.isEmpty()) {
            QCOMPARE(copy, input);
            continue;
        }
        bool ran = false;
        const QMap<QString, QString> tags = exiv2Tags(copy, &ran);
        TAVO_NEED(ran, "the exiv2 program");
        QCOMPARE(tags.value("Exif.Image.Software"), QString("Tavo 2.0"));
        QCOMPARE(tags.value("Exif.Photo.DateTimeOriginal"), QString("2024:12:03 14:05:00"));
        QCOMPARE(tags.contains("Exif.Image.ImageDescription"), bool(description));
        if (description)
            QCOMPARE(tags.value("Exif.Image.ImageDescription"), *description);
    }
}

void TestJpegExifWriter::tagsShorterStreamCutsTheBuffer()
{
    const QByteArray plain = encodeJpeg(gradient());
    QByteArray bulky
        = plain.left(20) + segment(JpegStream::APP1, QByteArray(9000, 'x')) + plain.mid(20);
    QBuffer buffer(&bulky);
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    QVERIFY(rewriteJpegExifTags(&buffer, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)),
                                QStringLiteral("UNKNOWN")));
    QVERIFY(bulky.size() < 9000);
    QCOMPARE(withoutApp1(bulky), plain);
    ExifHeader header;
    QVERIFY(header.loadFromJpeg(bulky));
    QCOMPARE(header.software(), QString("UNKNOWN"));
    QCOMPARE(header.dateTimeOriginal(), QString("2024:03:05 14:07:09"));
    QVERIFY(!header.imageDescription());
}

void TestJpegExifWriter::shorterStreamCutsTheFile()
{
    const QByteArray plain = encodeJpeg(gradient());
    const QByteArray bulky
        = plain.left(20) + segment(JpegStream::APP1, QByteArray(9000, 'x')) + plain.mid(20);
    const QString path = m_dir.filePath("bulky.jpeg");
    writeFile(path, bulky);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(rewriteJpegExif(&file, kSoftware));
    file.close();
    const QByteArray out = readFile(path);
    QVERIFY(out.size() < bulky.size());
    QCOMPARE(out, rewritten(bulky).left(out.size()));
    QCOMPARE(withoutApp1(out), plain);
    QCOMPARE(decoded(out), decoded(plain));
}

void TestJpegExifWriter::refused_data()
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
    QTest::newRow("odd trailing byte") << plain + "\x01";
    QTest::newRow("word that is no marker") << plain.left(20) + "\x12\x34" + plain.mid(20);
}

void TestJpegExifWriter::refused()
{
    QFETCH(QByteArray, input);
    bool ok = true;
    QCOMPARE(rewritten(input, &ok), input);
    QVERIFY(!ok);
}

void TestJpegExifWriter::sequentialDeviceIsRefused()
{
    QByteArray bytes = encodeJpeg(gradient());
    const QByteArray original = bytes;
    SequentialBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    QVERIFY(!rewriteJpegExif(&buffer, kSoftware));
    QCOMPARE(buffer.pos(), 0);
    QCOMPARE(bytes, original);
}

void TestJpegExifWriter::hostileStreams()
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

void TestJpegExifWriter::jpgExifOpensTheDevice()
{
    // As the callers do it: the picture saved into a buffer left open for
    // writing only.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(gradient().save(&buffer, "JPEG", 80));
    const QByteArray original = bytes;
    jpgExif(&buffer, kSoftware);
    QVERIFY(buffer.isOpen());
    QCOMPARE(app1Indexes(bytes), QVector<int> {2});
    QCOMPARE(withoutApp1(bytes), original);

    // A closed buffer is opened too.
    QByteArray again = original;
    QBuffer closed(&again);
    jpgExif(&closed, kSoftware);
    QVERIFY(closed.isOpen());
    QCOMPARE(app1Indexes(again), QVector<int> {2});
    QCOMPARE(withoutApp1(again), original);
}

void TestJpegExifWriter::jpgExifReportsADeviceThatCannotOpen()
{
    QFile file(m_dir.filePath("no/such/folder/shot.jpg"));
    QTest::ignoreMessage(QtWarningMsg, "jpgExif not open");
    jpgExif(&file, kSoftware);
    QVERIFY(!file.isOpen());
}

QTEST_MAIN(TestJpegExifWriter)
#include "tst_jpegexifwriter.moc"
