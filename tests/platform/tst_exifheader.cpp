#include "platform/exif/exifheader.h"
#include "platform/exif/jpegstream.h"

#include "jpegfixtures.h"

#include <QTest>

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>

using namespace jpegfixtures;

namespace {

// Reads EXIF data (with the "Exif" prefix) with libexif, as any other
// program would, without letting it add the tags the standard makes
// mandatory.
struct LibExif
{
    explicit LibExif(const QByteArray &payload)
        : data(exif_data_new())
    {
        exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
        exif_data_load_data(data, reinterpret_cast<const unsigned char *>(payload.constData()),
                            unsigned(payload.size()));
    }
    ~LibExif() { exif_data_unref(data); }
    LibExif(const LibExif &) = delete;
    LibExif &operator=(const LibExif &) = delete;

    ExifEntry *entry(ExifIfd ifd, ExifTag tag) const
    {
        return exif_content_get_entry(data->ifd[ifd], tag);
    }
    ExifData *data;
};

QByteArray rawValue(const ExifEntry *entry)
{
    return QByteArray(reinterpret_cast<const char *>(entry->data), int(entry->size));
}

void addAscii(ExifContent *ifd, ExifTag tag, const QByteArray &text)
{
    ExifEntry *entry = exif_entry_new();
    entry->tag = tag;
    entry->format = EXIF_FORMAT_ASCII;
    entry->components = unsigned(text.size() + 1);
    entry->size = unsigned(text.size() + 1);
    entry->data = static_cast<unsigned char *>(calloc(1, entry->size));
    memcpy(entry->data, text.constData(), size_t(text.size()));
    exif_content_add_entry(ifd, entry);
    exif_entry_unref(entry);
}

// EXIF data written by libexif, in the given byte order.
QByteArray writtenByLibExif(ExifByteOrder order, const QByteArray &software,
                            const QByteArray &dateTime)
{
    ExifData *data = exif_data_new();
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(data, order);
    addAscii(data->ifd[EXIF_IFD_0], EXIF_TAG_SOFTWARE, software);
    addAscii(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL, dateTime);
    unsigned char *bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &bytes, &size);
    const QByteArray result(reinterpret_cast<const char *>(bytes), int(size));
    free(bytes);
    exif_data_unref(data);
    return result;
}

ExifHeader header(const QString &software, const QString &dateTime)
{
    ExifHeader header;
    header.setSoftware(software);
    header.setDateTimeOriginal(dateTime);
    return header;
}

quint16 le16(const QByteArray &b, int at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

quint32 le32(const QByteArray &b, int at)
{
    return quint32(le16(b, at)) | quint32(le16(b, at + 2)) << 16;
}

} // namespace

class TestExifHeader : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void readByLibExif();
    void readByLibExif_data() { texts_data(); }
    void roundTrip();
    void roundTrip_data() { texts_data(); }
    void layout();
    void description_data();
    void description();
    void readsWhatLibExifWrites_data();
    void readsWhatLibExifWrites();
    void tooLargeForOneSegment();
    void formatDateTime();
    void jpegSegments_data();
    void jpegSegments();
    void hostileTiff_data();
    void hostileTiff();
    void hostileBytesStayInBounds();
};

void TestExifHeader::texts_data()
{
    QTest::addColumn<QString>("software");
    QTest::addColumn<QString>("dateTime");
    QTest::newRow("program stamp") << "Tavo 0.1.469 Debian GNU/Linux 12 (bookworm)"
                                   << "2024:03:05 14:07:09";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("fits inline") << "abc"
                                 << "x";
    QTest::newRow("just too long for inline") << "abcd"
                                              << "2024";
    QTest::newRow("long") << QString(300, 'w') << "2000:01:01 00:00:00";
}

void TestExifHeader::readByLibExif()
{
    QFETCH(QString, software);
    QFETCH(QString, dateTime);
    const QByteArray payload = header(software, dateTime).toJpegPayload();
    QVERIFY(payload.startsWith(QByteArray("Exif\0\0II", 8)));
    const LibExif exif(payload);
    const ExifEntry *softwareEntry = exif.entry(EXIF_IFD_0, EXIF_TAG_SOFTWARE);
    const ExifEntry *dateEntry = exif.entry(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
    QVERIFY(softwareEntry);
    QVERIFY(dateEntry);
    QCOMPARE(softwareEntry->format, EXIF_FORMAT_ASCII);
    QCOMPARE(rawValue(softwareEntry), software.toUtf8() + '\0');
    QCOMPARE(rawValue(dateEntry), dateTime.toUtf8() + '\0');
    QCOMPARE(exif.data->ifd[EXIF_IFD_0]->count, 1u);
    QCOMPARE(exif.data->ifd[EXIF_IFD_EXIF]->count, 1u);
    QCOMPARE(exif.data->ifd[EXIF_IFD_1]->count, 0u);
}

void TestExifHeader::roundTrip()
{
    QFETCH(QString, software);
    QFETCH(QString, dateTime);
    ExifHeader read;
    QVERIFY(read.loadFromTiff(header(software, dateTime).toTiff()));
    QCOMPARE(read.software(), software);
    QCOMPARE(read.dateTimeOriginal(), dateTime);
}

void TestExifHeader::layout()
{
    const QByteArray tiff = header("Tavo 1", "2024:03:05 14:07:09").toTiff();
    QCOMPARE(tiff.left(8), QByteArray("II\x2A\0\x08\0\0\0", 8));
    QCOMPARE(le16(tiff, 8), quint16(2));
    QCOMPARE(le16(tiff, 10), quint16(305));
    QCOMPARE(le16(tiff, 12), quint16(2)); // ASCII
    QCOMPARE(le32(tiff, 14), 7u);
    QCOMPARE(le16(tiff, 22), quint16(34665));
    QCOMPARE(le32(tiff, 34), 0u); // no thumbnail IFD
    const quint32 exifIfd = le32(tiff, 30);
    QCOMPARE(exifIfd % 2, 0u);
    QCOMPARE(le16(tiff, int(exifIfd)), quint16(1));
    QCOMPARE(le16(tiff, int(exifIfd) + 2), quint16(36867));
    QCOMPARE(le32(tiff, int(exifIfd) + 6), 20u);
    QCOMPARE(le32(tiff, int(exifIfd) + 14), 0u);
    QCOMPARE(tiff.mid(int(le32(tiff, int(exifIfd) + 10)), 20),
             QByteArray("2024:03:05 14:07:09\0", 20));
}

void TestExifHeader::description_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("software");
    QTest::newRow("inline description") << "abc"
                                        << "Tavo 1";
    QTest::newRow("long description, inline software") << QString(120, 'd') << "ab";
    QTest::newRow("empty description") << ""
                                       << "Tavo 1";
}

void TestExifHeader::description()
{
    // Read back by libexif and by the header itself, beside the other tags.
    QFETCH(QString, description);
    QFETCH(QString, software);
    ExifHeader written = header(software, "2024:12:03 14:05:00");
    written.setImageDescription(description);
    const QByteArray payload = written.toJpegPayload();
    const LibExif exif(payload);
    const ExifEntry *entry = exif.entry(EXIF_IFD_0, EXIF_TAG_IMAGE_DESCRIPTION);
    QVERIFY(entry);
    QCOMPARE(entry->format, EXIF_FORMAT_ASCII);
    QCOMPARE(rawValue(entry), description.toUtf8() + '\0');
    QCOMPARE(rawValue(exif.entry(EXIF_IFD_0, EXIF_TAG_SOFTWARE)), software.toUtf8() + '\0');
    QCOMPARE(rawValue(exif.entry(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL)),
             QByteArray("2024:12:03 14:05:00\0", 20));
    QCOMPARE(exif.data->ifd[EXIF_IFD_0]->count, 2u);

    ExifHeader read;
    QVERIFY(read.loadFromTiff(payload.mid(6)));
    QCOMPARE(read.imageDescription(), std::optional<QString>(description));
    QCOMPARE(read.software(), software);
    QCOMPARE(read.dateTimeOriginal(), QString("2024:12:03 14:05:00"));
    QVERIFY(read.loadFromTiff(header(software, "x").toTiff()));
    QVERIFY(!read.imageDescription());
}

void TestExifHeader::readsWhatLibExifWrites_data()
{
    QTest::addColumn<int>("order");
    QTest::newRow("Motorola") << int(EXIF_BYTE_ORDER_MOTOROLA);
    QTest::newRow("Intel") << int(EXIF_BYTE_ORDER_INTEL);
}

void TestExifHeader::readsWhatLibExifWrites()
{
    QFETCH(int, order);
    const QByteArray payload
        = writtenByLibExif(ExifByteOrder(order), "Other Camera 2.0", "2023:11:30 23:59:58");
    QVERIFY(payload.startsWith(ExifHeader::jpegPrefix()));
    ExifHeader read;
    QVERIFY(read.loadFromTiff(payload.mid(6)));
    QCOMPARE(read.software(), QString("Other Camera 2.0"));
    QCOMPARE(read.dateTimeOriginal(), QString("2023:11:30 23:59:58"));
}

void TestExifHeader::tooLargeForOneSegment()
{
    QVERIFY(header(QString(70000, 'x'), "d").toJpegPayload().isEmpty());
    QVERIFY(!header(QString(60000, 'x'), "d").toJpegPayload().isEmpty());
}

void TestExifHeader::formatDateTime()
{
    QCOMPARE(ExifHeader::formatDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
             QString("2024:03:05 14:07:09"));
}

void TestExifHeader::jpegSegments_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<bool>("found");
    const QByteArray soi("\xFF\xD8", 2);
    const QByteArray exif = segment(JpegStream::APP1, header("S", "D").toJpegPayload());
    const QByteArray xmp = segment(JpegStream::APP1, "http://ns.adobe.com/xap/1.0/\0<x/>");
    const QByteArray picture = encodeJpeg(gradient());
    const QByteArray rest = picture.mid(2);
    QTest::newRow("after APP0") << picture.left(20) + exif + picture.mid(20) << true;
    QTest::newRow("after an XMP packet") << soi + xmp + exif + rest << true;
    QTest::newRow("no EXIF segment") << picture << false;
    QTest::newRow("only after the scan") << picture.left(picture.size() - 2) + exif << false;
    QTest::newRow("not a JPEG") << QByteArray("GIF89a") + exif << false;
    QTest::newRow("cut inside the EXIF segment") << soi + exif.left(exif.size() - 3) << false;
}

void TestExifHeader::jpegSegments()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(bool, found);
    const ExactBytes exact(jpeg);
    ExifHeader read;
    QCOMPARE(read.loadFromJpeg(exact.view()), found);
    QCOMPARE(read.software(), found ? QString("S") : QString());
    QCOMPARE(read.dateTimeOriginal(), found ? QString("D") : QString());
}

void TestExifHeader::hostileTiff_data()
{
    QTest::addColumn<QByteArray>("tiff");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("software");
    const QByteArray valid = header("Tavo 1", "2024:03:05 14:07:09").toTiff();
    auto patched = [&](int at, const QByteArray &bytes) {
        QByteArray copy = valid;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    const int exifIfd = int(le32(valid, 30));
    QTest::newRow("empty") << QByteArray() << false << "";
    QTest::newRow("wrong byte order mark") << patched(0, "XX") << false << "";
    QTest::newRow("wrong magic") << patched(2, QByteArray("\x2B\0", 2)) << false << "";
    QTest::newRow("IFD0 past the end") << patched(4, "\xFF\xFF\xFF\xFF") << false << "";
    QTest::newRow("IFD0 count past the end") << patched(8, "\xFF\xFF") << true << "Tavo 1";
    QTest::newRow("value offset past the end") << patched(18, "\xF0\xFF\xFF\xFF") << true << "";
    QTest::newRow("value count past the end") << patched(14, "\xFF\xFF\xFF\x7F") << true << "";
    QTest::newRow("software as a number") << patched(12, QByteArray("\x03\0", 2)) << true << "";
    QTest::newRow("sub-IFD past the end") << patched(30, "\x00\x00\x01\x00") << true << "Tavo 1";
    QTest::newRow("sub-IFD points at IFD0")
        << patched(30, QByteArray("\x08\0\0\0", 4)) << true << "Tavo 1";
    QTest::newRow("cut in the sub-IFD") << valid.left(exifIfd + 5) << true << "Tavo 1";
}

void TestExifHeader::hostileTiff()
{
    QFETCH(QByteArray, tiff);
    QFETCH(bool, read);
    QFETCH(QString, software);
    const ExactBytes exact(tiff);
    ExifHeader header;
    header.setSoftware("stale");
    QCOMPARE(header.loadFromTiff(exact.view()), read);
    QCOMPARE(header.software(), software);
}

void TestExifHeader::hostileBytesStayInBounds()
{
    // Every cut and every byte replaced by telling values: reading stays
    // inside the bytes (the sanitizer watches) and never invents a longer
    // text than the structure holds.
    const QByteArray tiff = header("Tavo 0.1.469 Linux", "2024:03:05 14:07:09").toTiff();
    const char values[] = {'\x00', '\x01', '\x02', '\x04', '\x7F', '\x80', '\xFF'};
    auto check = [&](const QByteArray &input) {
        const ExactBytes exact(input);
        ExifHeader header;
        header.loadFromTiff(exact.view());
        return header.software().size() <= input.size()
            && header.dateTimeOriginal().size() <= input.size();
    };
    for (int cut = 0; cut <= tiff.size(); ++cut)
        QVERIFY2(check(tiff.left(cut)), qPrintable(QString::number(cut)));
    for (int at = 0; at < tiff.size(); ++at) {
        for (char value : values) {
            QByteArray mutated = tiff;
            mutated[at] = value;
            QVERIFY2(check(mutated), qPrintable(QString::number(at)));
        }
    }
}

QTEST_GUILESS_MAIN(TestExifHeader)
#include "tst_exifheader.moc"
