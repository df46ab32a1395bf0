#include "platform/exif/jpegstream.h"

#include "jpegfixtures.h"

#include <QTest>

using namespace jpegfixtures;

class TestJpegStream : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void platformJpegSegments();
    void entropyBlockHoldsEverythingAfterTheScan();
    void headersStopAtTheScan();
    void emptyPayloadKeepsItsLength();
    void rejected_data();
    void rejected();
    void hostileInputsStayInBounds();
};

void TestJpegStream::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVector<quint16>>("markers"); // the segments, when given
    const QByteArray baseline = encodeJpeg(gradient());
    QTest::newRow("baseline quality 80") << baseline << QVector<quint16> {};
    QTest::newRow("progressive") << encodeJpeg(gradient(64, 48), true) << QVector<quint16> {};
    QTest::newRow("data after end of image, ending in a marker")
        << baseline + "trail\xFF\xD9" << QVector<quint16> {};
    QTest::newRow("start of image only")
        << QByteArray("\xFF\xD8", 2) << QVector<quint16> {JpegStream::SOI};
    // Frame headers of every kind and the arithmetic-coding tables carry a
    // length: their payloads, which here hold words that look like markers,
    // are copied unread.
    QTest::newRow("SOF1, SOF3, DAC, JPG")
        << QByteArray("\xFF\xD8", 2)
            + segment(0xFFC1,
                      QByteArray("\x08\xFF\xE1\x00\x04"
                                 "ab",
                                 7))
            + segment(0xFFC3, "\xFF\xD9") + segment(0xFFCC, QByteArray("\xFF\xE1\x00\x02", 4))
            + segment(0xFFC8, "") + segment(0xFFCF, "\x01") + QByteArray("\xFF\xF3\xFF\xD9", 4)
        << QVector<quint16> {0xFFD8, 0xFFC1, 0xFFC3, 0xFFCC, 0xFFC8, 0xFFCF, 0xFFF3, 0xFFD9};
}

void TestJpegStream::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<quint16>, markers);
    const auto stream = JpegStream::parse(bytes);
    QVERIFY(stream);
    QCOMPARE(stream->serialize(), bytes);
    if (markers.isEmpty())
        return;
    QVector<quint16> got;
    for (const JpegSegment &segment : stream->segments())
        got.append(segment.marker);
    QCOMPARE(got, markers);
}

void TestJpegStream::platformJpegSegments()
{
    const QByteArray bytes = encodeJpeg(gradient());
    const auto stream = JpegStream::parse(bytes);
    QVERIFY(stream);
    QVector<quint16> markers;
    for (const JpegSegment &segment : stream->segments())
        markers.append(segment.marker);
    QVERIFY(markers.size() >= 6);
    QCOMPARE(markers.first(), JpegStream::SOI);
    QCOMPARE(markers[1], JpegStream::APP0);
    QVERIFY(markers.contains(0xFFDB));
    QVERIFY(markers.contains(0xFFC0));
    QCOMPARE(markers[markers.size() - 2], JpegStream::SOS);
    QCOMPARE(markers.last(), JpegStream::EOI);
    QVERIFY(stream->payload(stream->segments()[1]).startsWith("JFIF"));
    QVERIFY(stream->entropySize() > 0);
}

void TestJpegStream::entropyBlockHoldsEverythingAfterTheScan()
{
    // Restart markers, a fake APP1 and a second scan inside the coded data
    // are data, not segments.
    const QByteArray coded("\x11\xFF\x00\xFF\xD0\x22\xFF\xE1\x00\x04\xFF\xDA\x00\x02\x33", 15);
    const QByteArray bytes = QByteArray("\xFF\xD8", 2) + segment(JpegStream::SOS, "\x01\x02\x03")
        + coded + QByteArray("\xFF\xD9", 2);
    const auto stream = JpegStream::parse(bytes);
    QVERIFY(stream);
    QCOMPARE(stream->segments().size(), 3);
    QCOMPARE(stream->segments()[1].marker, JpegStream::SOS);
    QCOMPARE(stream->payload(stream->segments()[1]), QByteArray("\x01\x02\x03"));
    QCOMPARE(stream->bytes().mid(stream->entropyOffset(), stream->entropySize()), coded);
    QCOMPARE(stream->segments()[2].marker, JpegStream::EOI);
}

void TestJpegStream::headersStopAtTheScan()
{
    // Bytes after the scan header are not looked at: not even a broken tail.
    const QByteArray bytes = QByteArray("\xFF\xD8", 2) + segment(0xFFE1, "Exif")
        + segment(JpegStream::SOS, "\x01") + QByteArray("\x7F", 1);
    QVERIFY(!JpegStream::parse(bytes, JpegStream::Extent::Whole));
    const auto headers = JpegStream::parse(bytes, JpegStream::Extent::Headers);
    QVERIFY(headers);
    QCOMPARE(headers->segments().size(), 3);
    QCOMPARE(headers->segments().last().marker, JpegStream::SOS);
    QCOMPARE(headers->entropySize(), 0);
}

void TestJpegStream::emptyPayloadKeepsItsLength()
{
    const QByteArray bytes
        = QByteArray("\xFF\xD8", 2) + segment(0xFFFE, QByteArray()) + QByteArray("\xFF\xD9", 2);
    const auto stream = JpegStream::parse(bytes);
    QVERIFY(stream);
    QVERIFY(stream->segments()[1].hasLength);
    QCOMPARE(stream->segments()[1].payloadSize, 0);
    QCOMPARE(stream->serialize(), bytes);
}

void TestJpegStream::rejected_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray soi("\xFF\xD8", 2);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("\xFF", 1);
    QTest::newRow("PNG signature") << QByteArray("\x89PNG\r\n\x1a\n", 8);
    QTest::newRow("odd byte after start") << soi + QByteArray("\xFF", 1);
    QTest::newRow("ends inside a length") << soi + QByteArray("\xFF\xDB\x00", 3);
    QTest::newRow("length below 2") << soi + QByteArray("\xFF\xE0\x00\x01", 4);
    QTest::newRow("length past the end") << soi + QByteArray("\xFF\xE0\x00\x10JFIF", 8);
    QTest::newRow("largest length, few bytes") << soi + QByteArray("\xFF\xFE\xFF\xFF", 4);
    QTest::newRow("scan without end") << soi + segment(JpegStream::SOS, "\x01") + "\x7F";
    QTest::newRow("truncated platform jpeg") << encodeJpeg(gradient()).left(100);
    QTest::newRow("ends in a word that is no marker") << encodeJpeg(gradient()) + "trailing";
    QTest::newRow("word that is no marker") << soi + QByteArray("\x12\x34\xFF\xD9", 4);
    QTest::newRow("stuffed zero where a marker belongs") << soi + QByteArray("\xFF\x00\xFF\xD9", 4);
    QTest::newRow("SOF1 length past the end") << soi + QByteArray("\xFF\xC1\x00\x20", 4);
}

void TestJpegStream::rejected()
{
    QFETCH(QByteArray, bytes);
    const ExactBytes exact(bytes);
    QString error;
    QVERIFY(!JpegStream::parse(exact.view(), JpegStream::Extent::Whole, &error));
    QVERIFY(!error.isEmpty());
}

void TestJpegStream::hostileInputsStayInBounds()
{
    // Every cut and every byte of the headers replaced by telling values:
    // the parser must stay inside the bytes (the sanitizer watches), and a
    // stream it accepts must come back byte for byte.
    const QByteArray bytes = encodeJpeg(gradient(8, 8));
    const auto stream = JpegStream::parse(bytes);
    QVERIFY(stream);
    const int headerEnd = stream->entropyOffset();
    auto check = [](const QByteArray &input) {
        const ExactBytes exact(input);
        const auto whole = JpegStream::parse(exact.view());
        if (whole && whole->serialize() != input)
            return false;
        JpegStream::parse(exact.view(), JpegStream::Extent::Headers);
        return true;
    };
    for (int cut = 0; cut <= bytes.size(); ++cut)
        QVERIFY2(check(bytes.left(cut)), qPrintable(QString::number(cut)));
    const char values[] = {'\x00', '\x01', '\x02', '\x7F', '\xFF', '\xDA', '\xE1'};
    for (int at = 0; at < headerEnd; ++at) {
        for (char value : values) {
            QByteArray mutated = bytes;
            mutated[at] = value;
            QVERIFY2(check(mutated), qPrintable(QString::number(at)));
        }
    }
}

QTEST_GUILESS_MAIN(TestJpegStream)
#include "tst_jpegstream.moc"
