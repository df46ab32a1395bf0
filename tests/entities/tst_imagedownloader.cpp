#include "core/globals.h"
#include "entities/entitybase.h"
#include "entities/imagedownloader.h"
#include "fakeservice.h"
#include "picturefixture.h"
#include "platform/exif/exifheader.h"
#include "platform/exif/jpegstream.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

using picturefixture::imageBytes;

namespace {

// A JPEG picture with an APP1 segment of the given payload right after SOI.
QByteArray jpegWithApp1(const QByteArray &payload)
{
    const QByteArray plain = imageBytes(Qt::blue, "JPG");
    QByteArray out = plain.left(2);
    JpegStream::appendSegment(out, JpegStream::APP1, true, payload);
    return out + plain.mid(2);
}

QByteArray jpegWithExif(const QString &software, const QString &date)
{
    ExifHeader header;
    header.setSoftware(software);
    header.setDateTimeOriginal(date);
    return jpegWithApp1(header.toJpegPayload());
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, 0);
    qToLittleEndian(v, b.data());
    return b;
}

// An IFD entry: tag, type, count, value or offset.
QByteArray entry(quint16 tag, quint16 type, quint32 count, quint32 value)
{
    return le16(tag) + le16(type) + le32(count) + le32(value);
}

// EXIF payloads whose offsets and counts point where they must not.
QList<QPair<QString, QByteArray>> hostilePayloads()
{
    const QByteArray exif = ExifHeader::jpegPrefix();
    const QByteArray tiff = QByteArray("II*\0", 4);
    return {
        {"IFD past the end", exif + tiff + le32(0xFFFFFFF0u)},
        {"entry count past the end", exif + tiff + le32(8) + le16(0xFFFF) + entry(305, 2, 4, 0)},
        {"text past the end", exif + tiff + le32(8) + le16(1) + entry(305, 2, 0x7FFFFFFF, 8)},
        {"text offset wraps", exif + tiff + le32(8) + le16(1) + entry(305, 2, 64, 0xFFFFFFF8u)},
        {"sub-IFD loops to itself",
         exif + tiff + le32(8) + le16(1) + entry(34665, 4, 1, 8) + le32(0)},
        {"sub-IFD past the end",
         exif + tiff + le32(8) + le16(1) + entry(34665, 4, 1, 0x7FFFFFF0) + le32(0)},
        {"big-endian, huge offset",
         exif + QByteArray("MM\0*", 4) + QByteArray("\xFF\xFF\xFF\x00", 4)},
        {"cut after the prefix", exif},
        {"empty", QByteArray()},
    };
}

class Picture : public EntityBase
{
    Q_OBJECT

public:
    QPixmap logo;

public slots:
    void fromJson(const QJsonObject &) override { }
    void clear() override { }
    QVariant toVariant() const override { return {}; }
    void fromVariant(const QVariant &) override { }
};

} // namespace

class TestImageDownloader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void oneDownloadForEveryCallerNewestFirst();
    void atMostEightAtATime();
    void failuresLeaveNoPicture_data();
    void failuresLeaveNoPicture();
    void imageRecord();
    void exifDates_data();
    void exifDates();
    void hostileExif_data();
    void hostileExif();
    void emptyAddressIsNeverQueued();
    void entityPictures();

private:
    // Scripts "/img/<name>" to answer with bytes and returns its address.
    QString serve(const QString &name, const QByteArray &bytes, int delayMs = 0, int status = 200);
    int requestsFor(const QString &name);

    FakeService m_service;
    ImageDownloader *m_downloader = nullptr;
};

void TestImageDownloader::initTestCase()
{
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
}

void TestImageDownloader::init()
{
    delete m_downloader;
    m_downloader = new ImageDownloader(this);
}

QString TestImageDownloader::serve(const QString &name, const QByteArray &bytes, int delayMs,
                                   int status)
{
    return picturefixture::serve(m_service, QStringLiteral("/img/") + name, bytes, delayMs, status);
}

int TestImageDownloader::requestsFor(const QString &name)
{
    int n = 0;
    for (const QJsonValue &r : m_service.requests())
        n += r.toObject().value("path").toString() == QLatin1String("/img/") + name ? 1 : 0;
    return n;
}

void TestImageDownloader::oneDownloadForEveryCallerNewestFirst()
{
    const QString url = serve("shared.png", imageBytes(Qt::red, "PNG"), 200);
    QStringList calls;
    QPixmap first = m_downloader->loadPixmap(
        url, [&](const QPixmap &p) { calls << QStringLiteral("first %1").arg(p.width()); });
    QPixmap second = m_downloader->loadPixmap(url, [&](const QPixmap &) { calls << "second"; });
    QVERIFY(first.isNull() && second.isNull());
    QTRY_COMPARE(calls.size(), 2);
    QCOMPARE(calls, (QStringList {"second", "first 8"}));
    QCOMPARE(requestsFor("shared.png"), 1);

    // Now cached: returned at once, the callable is dropped unused.
    bool called = false;
    const QPixmap cached = m_downloader->loadPixmap(url, [&](const QPixmap &) { called = true; });
    QCOMPARE(cached.toImage().pixelColor(0, 0), QColor(Qt::red));
    QTest::qWait(50);
    QVERIFY(!called);
}

void TestImageDownloader::atMostEightAtATime()
{
    QSignalSpy started(m_downloader, &ImageDownloader::downloadingStarted);
    QSignalSpy allDone(m_downloader, &ImageDownloader::downloadingFinished);
    QSignalSpy urlDone(m_downloader, &ImageDownloader::urlFinished);
    const QByteArray png = imageBytes(Qt::green, "PNG");
    QStringList urls;
    urls << serve("slot-0.png", png, 300);
    for (int i = 1; i < 9; ++i)
        urls << serve(QStringLiteral("slot-%1.png").arg(i), png, 1500);
    int loaded = 0;
    for (const QString &url : urls)
        m_downloader->loadPixmap(url, [&](const QPixmap &) { ++loaded; });
    QCOMPARE(started.count(), 8);
    QVERIFY(m_downloader->isDownloading(urls.last()));
    QVERIFY(!m_downloader->isDownloading(urls.first()));
    // The ninth starts when the first of the eight is done.
    QTRY_COMPARE(urlDone.count(), 1);
    QVERIFY(!m_downloader->isDownloading(urls.last()));
    QCOMPARE(allDone.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(loaded, 9, 10000);
    QCOMPARE(allDone.count(), 1);
    QCOMPARE(started.count(), 8);
}

void TestImageDownloader::failuresLeaveNoPicture_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("errors");
    QTest::newRow("404") << 404 << QByteArray("<p>no such picture</p>") << 1;
    QTest::newRow("not a picture") << 200 << QByteArray("plain text, not an image") << 0;
    // A few kilobytes that decode to 81 million pixels: never decoded.
    QImage huge(9000, 9000, QImage::Format_Mono);
    huge.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && huge.save(&buffer, "PNG"));
    QVERIFY(png.size() < 400 * 1024);
    QTest::newRow("picture of too many pixels") << 200 << png << 0;
}

void TestImageDownloader::failuresLeaveNoPicture()
{
    QFETCH(int, status);
    QFETCH(QByteArray, bytes);
    QFETCH(int, errors);
    const QString name = QStringLiteral("failed-%1-%2.png").arg(status).arg(qHash(bytes));
    const QString url = serve(name, bytes, 0, status);
    QSignalSpy urlDone(m_downloader, &ImageDownloader::urlFinished);
    int errorCalls = 0;
    bool loaded = false;
    m_downloader->loadPixmap(
        url, [&](const QPixmap &) { loaded = true; }, {},
        [&](QNetworkReply::NetworkError code, const QString &text) {
            ++errorCalls;
            QCOMPARE(code, QNetworkReply::ContentNotFoundError);
            QVERIFY(!text.isEmpty());
        });
    QTRY_COMPARE(urlDone.count(), 1);
    QCOMPARE(urlDone.first().at(1).toByteArray(), bytes);
    QCOMPARE(errorCalls, errors);
    QVERIFY(!loaded);
    // The null entry counts as absent, once; the next call downloads again.
    QPixmap pixmap;
    QVERIFY(!ImageDownloader::findPixmap(url, pixmap));
    m_downloader->loadPixmap(url, {});
    QTRY_COMPARE(urlDone.count(), 2);
    QCOMPARE(requestsFor(name), 2);
}

void TestImageDownloader::imageRecord()
{
    const QString url = serve("shot.jpg", jpegWithExif("Tavo 0.1.469", "2024:03:05 14:07:09"));
    JpgExif received;
    int calls = 0;
    auto [pixmap, record]
        = m_downloader->loadImageRecord(url, [&](const QPixmap &p, const JpgExif &r) {
              QVERIFY(!p.isNull());
              received = r;
              ++calls;
          });
    QVERIFY(pixmap.isNull());
    QTRY_COMPARE(calls, 1);
    QCOMPARE(received.software, QStringLiteral("Tavo 0.1.469"));
    QCOMPARE(received.dateTime, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    QVERIFY(!ImageDownloader::lookupUrlRecord(url, record)); // only callers store records

    // Cached picture without a record: the picture at once, downloaded again
    // for the record.
    auto [again, empty]
        = m_downloader->loadImageRecord(url, [&](const QPixmap &, const JpgExif &) { ++calls; });
    QVERIFY(!again.isNull());
    QVERIFY(empty.software.isEmpty());
    QTRY_COMPARE(calls, 2);
    QCOMPARE(requestsFor("shot.jpg"), 2);

    // With a stored record both come from the tables.
    ImageDownloader::storeUrlRecord(url, received);
    auto [third, stored] = m_downloader->loadImageRecord(url, {});
    QVERIFY(!third.isNull());
    QCOMPARE(stored.software, received.software);
    QTest::qWait(50);
    QCOMPARE(requestsFor("shot.jpg"), 2);
}

void TestImageDownloader::exifDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::newRow("EXIF layout") << "2024:03:05 14:07:09"
                                 << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    QTest::newRow("ISO layout") << "2024-03-05 14:07:09" << QDateTime();
    QTest::newRow("no time") << "2024:03:05" << QDateTime();
    QTest::newRow("no such day") << "2024:02:30 10:00:00" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TestImageDownloader::exifDates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, dateTime);
    const JpgExif record = ImageDownloader::readRecord(jpegWithExif("app", text));
    QCOMPARE(record.software, QStringLiteral("app"));
    QCOMPARE(record.dateTime, dateTime);
    QCOMPARE(record.dateTime.isValid(), dateTime.isValid());
}

void TestImageDownloader::hostileExif_data()
{
    QTest::addColumn<QByteArray>("payload");
    for (const auto &[name, payload] : hostilePayloads())
        QTest::newRow(qPrintable(name)) << payload;
}

void TestImageDownloader::hostileExif()
{
    QFETCH(QByteArray, payload);
    const QByteArray jpeg = jpegWithApp1(payload);
    const JpgExif record = ImageDownloader::readRecord(jpeg);
    QVERIFY(record.software.isEmpty());
    QVERIFY(!record.dateTime.isValid());
    // Every cut of the stream is read without a step past its end.
    for (int n = 0; n <= 64 && n < jpeg.size(); ++n)
        QVERIFY(ImageDownloader::readRecord(jpeg.left(n)).software.isEmpty());

    // The picture itself still arrives, with an empty record.
    const QString url = serve(
        QStringLiteral("hostile-%1.jpg").arg(QTest::currentDataTag()).replace(' ', '-'), jpeg);
    int calls = 0;
    m_downloader->loadImageRecord(url, [&](const QPixmap &p, const JpgExif &r) {
        QVERIFY(!p.isNull());
        QVERIFY(r.software.isEmpty());
        ++calls;
    });
    QTRY_COMPARE(calls, 1);
}

void TestImageDownloader::emptyAddressIsNeverQueued()
{
    QSignalSpy started(m_downloader, &ImageDownloader::downloadingStarted);
    QVERIFY(m_downloader->loadPixmap(QString(), [](const QPixmap &) {}).isNull());
    QVERIFY(m_downloader->loadImageRecord(QString(), {}).first.isNull());
    QCOMPARE(started.count(), 0);
    QVERIFY(!m_downloader->isDownloading(QString()));
}

void TestImageDownloader::entityPictures()
{
    // EntityBase::setPixmap goes through the hub's downloader.
    Picture picture;
    QSignalSpy updated(&picture, &EntityBase::dataUpdated);
    picture.logo = QPixmap(2, 2);
    picture.setPixmap(QString(), &picture.logo);
    QVERIFY(picture.logo.isNull());
    QCOMPARE(updated.count(), 1); // at once

    // Addresses from the service's JSON that are not web addresses are no
    // picture either: not fetched, not looked up in the shared table.
    QSignalSpy started(Globals::instance().imageDownloader(), &ImageDownloader::downloadingStarted);
    const QString local = QStringLiteral("file:///etc/hostname");
    ImageDownloader::insertPixmap(local, QPixmap(2, 2));
    picture.logo = QPixmap(2, 2);
    picture.setPixmap(local, &picture.logo);
    QVERIFY(picture.logo.isNull());
    QCOMPARE(updated.count(), 2);
    QCOMPARE(started.count(), 0);
    updated.clear();

    const QString url = serve("logo.png", imageBytes(Qt::yellow, "PNG"), 100);
    picture.setPixmap(url, &picture.logo);
    QVERIFY(picture.logo.isNull());
    QTRY_COMPARE(updated.count(), 1);
    QCOMPARE(picture.logo.toImage().pixelColor(0, 0), QColor(Qt::yellow));
    picture.setPixmap(url, &picture.logo); // cached: stored, no signal
    QTest::qWait(50);
    QCOMPARE(updated.count(), 1);

    // An entity deleted before its picture arrives is left alone.
    const QString late = serve("late.png", imageBytes(Qt::cyan, "PNG"), 200);
    auto *gone = new Picture;
    gone->setPixmap(late, &gone->logo);
    delete gone;
    QPixmap arrived;
    QTRY_VERIFY(ImageDownloader::findPixmap(late, arrived));
}

QTEST_MAIN(TestImageDownloader)
#include "tst_imagedownloader.moc"
