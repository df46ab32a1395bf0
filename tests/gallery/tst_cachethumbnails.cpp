#include "gallery/cachethumbnails.h"
#include "gallery/recordingname.h"

#include "api/getdrawimageapi.h"
#include "api/serviceconstants.h"
#include "core/backgroundpriority.h"
#include "core/globals.h"
#include "entities/imagedownloader.h"
#include "gallery/thumbnailrenderpool.h"
#include "platform/exif/exifheader.h"
#include "platform/exif/jpegexifwriter.h"

#include "artefacts.h"
#include "logcapture.h"
#include "picturefixture.h"
#include "servicecall.h"
#include "threadfolders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QtConcurrent>

#include <cerrno>
#include <memory>

#include <sys/resource.h>

using namespace servicecall;

namespace {

const QString kEmail = QStringLiteral("thumbs@tavo.test");

CacheThumbnails::Session session(const QString &email = kEmail)
{
    CacheThumbnails::Session s;
    s.email = email;
    s.token = kSeedToken;
    s.side = 80;
    s.corner = 6;
    return s;
}

// A picture in three bands (red, green, blue) along its longer side.
QImage bands(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    const bool tall = h > w;
    const int step = (tall ? h : w) / 3;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i)
        painter.fillRect(tall ? QRect(0, i * step, w, step) : QRect(i * step, 0, step, h),
                         colours[i]);
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, format == QByteArray("JPEG") ? 95 : -1);
    return bytes;
}

// The pool threads of this process that run at the background nice value.
int lowPoolThreads()
{
    int low = 0;
    for (const QString &folder : threadFolders("Thread (pooled)")) {
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, id_t(folder.section('/', -1).toInt()));
        low += errno == 0 && nice == BackgroundPriority::Nice ? 1 : 0;
    }
    return low;
}

QString cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/cache/");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

// Waits until the thumbnail of key has been rendered (or given up).
bool waitForKey(const QString &key)
{
    QSignalSpy rendered(ThumbnailRenderPool::shared().notifier(), &ThumbnailNotifier::rendered);
    return QTest::qWaitFor(
        [&] {
            for (const QList<QVariant> &args : rendered)
                if (args[0].toString() == key)
                    return true;
            return false;
        },
        10000);
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40
        && qAbs(a.blue() - b.blue()) < 40;
}

// A PNG header claiming a picture of w x h, with no data behind it.
QByteArray pngHeaderOnly(quint32 w, quint32 h)
{
    QByteArray ihdr;
    QDataStream out(&ihdr, QIODevice::WriteOnly);
    out << w << h << quint8(8) << quint8(2) << quint8(0) << quint8(0) << quint8(0);
    QByteArray chunk = QByteArray("IHDR") + ihdr;
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    QDataStream tail(&bytes, QIODevice::Append);
    tail << quint32(13);
    bytes += chunk;
    QDataStream crc(&bytes, QIODevice::Append);
    crc << quint32(0);
    return bytes;
}

} // namespace

class TestCacheThumbnails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recordingDates_data();
    void recordingDates();
    void localVideos();
    void thumbnails_data();
    void thumbnails();
    void sameKeyRendersOnce();
    void rendererRefusesTheGuiThread();
    void rendersBelowTheGuiThread_data();
    void rendersBelowTheGuiThread();
    void damagedFiles_data();
    void damagedFiles();
    void budgetEvicts();
    void saveDataReplaces();
    void tokenOnlyForTheService();
    void downloads();
    void eightAtATime();
    void syncDeletesWhatTheServiceLacks();
    void failedListChangesNothing_data();
    void failedListChangesNothing();
    void noKnownEmail();
    void teardownDuringVideoThread();

private:
    std::unique_ptr<CacheThumbnails> makeCache(const CacheThumbnails::Session &s = session());
    void runStartUp(CacheThumbnails *cache);

    FakeService m_service;
};

void TestCacheThumbnails::initTestCase()
{
    QCoreApplication::setOrganizationName("Vantoral");
    QCoreApplication::setApplicationName("Tavo");
}

void TestCacheThumbnails::init()
{
    m_service = FakeService();
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    CacheThumbnails::setThumbBudget(CacheThumbnails::DefaultThumbBudget);
    CacheThumbnails::setMaxBodyBytes(CacheThumbnails::DefaultMaxBodyBytes);
}

void TestCacheThumbnails::cleanup()
{
    CacheThumbnails::waitForRenderings();
    QDir(cacheFolder()).removeRecursively();
}

std::unique_ptr<CacheThumbnails> TestCacheThumbnails::makeCache(const CacheThumbnails::Session &s)
{
    return std::make_unique<CacheThumbnails>(s);
}

void TestCacheThumbnails::runStartUp(CacheThumbnails *cache)
{
    QMetaObject::invokeMethod(cache, "updateThumbsCache", Qt::BlockingQueuedConnection);
}

void TestCacheThumbnails::recordingDates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("date");
    const int y = 2025;
    QTest::newRow("continuous with seconds")
        << "contiuous_Tavo_1503_1412_07.mp4" << QDateTime(QDate(y, 3, 15), QTime(14, 12, 7));
    QTest::newRow("minutes only") << "Tavo_1503_1412.mp4"
                                  << QDateTime(QDate(y, 3, 15), QTime(14, 12));
    QTest::newRow("one-digit seconds")
        << "Tavo_0101_0000_5.mp4" << QDateTime(QDate(y, 1, 1), QTime(0, 0, 5));
    QTest::newRow("one part") << "holiday.mp4" << QDateTime();
    QTest::newRow("not a date") << "Tavo_ab_cd.mp4" << QDateTime();
}

void TestCacheThumbnails::recordingDates()
{
    QFETCH(QString, name);
    QFETCH(QDateTime, date);
    QCOMPARE(RecordingName::date(name, 2025), date);
    QCOMPARE(RecordingName::isListed(name), name != "holiday.mp4");
}

void TestCacheThumbnails::localVideos()
{
    const QString folder = QDir::tempPath() + "/recordings";
    QDir().mkpath(folder);
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
    for (const QString &name :
         QStringList {"Tavo_0605_0708.mp4", "Tavo_0605_0709.mp4", "one.mp4", "x.txt"}) {
        QFile file(folder + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("v");
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    const QStringList videos = CacheThumbnails::localVideos(folder);
    const QString prefix = QDir(folder).canonicalPath() + "/";
    QCOMPARE(videos.size(), 2);
    QVERIFY(videos.contains(prefix + "Tavo_0605_0708.mp4"));
    QVERIFY(videos.contains(prefix + "Tavo_0605_0709.mp4"));
    QVERIFY(CacheThumbnails::localVideos(folder + "/none").isEmpty());
}

void TestCacheThumbnails::thumbnails_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<int>("corner");
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QSize>("rendered");

    QTest::newRow("capped at 180") << "41" << QSize(400, 300) << QSize(300, 300) << 6 << false
                                   << "cdpixm|41|180x180|6" << QSize(180, 180);
    QTest::newRow("height not capped alone") << "42" << QSize(600, 600) << QSize(120, 400) << 6
                                             << false << "cdpixm|42|120x400|6" << QSize(120, 400);
    QTest::newRow("small source: its smaller side")
        << "43" << QSize(100, 60) << QSize(180, 180) << 4 << false << "cdpixm|43|180x180|4"
        << QSize(60, 60);
    QTest::newRow("portrait keeps the middle") << "44" << QSize(90, 270) << QSize(80, 80) << 6
                                               << false << "cdpixm|44|80x80|6" << QSize(80, 80);
    QTest::newRow("landscape keeps the middle") << "45" << QSize(270, 90) << QSize(80, 80) << 6
                                                << false << "cdpixm|45|80x80|6" << QSize(80, 80);
    QTest::newRow("recording with play icon") << "" << QSize(270, 90) << QSize(80, 80) << 6 << true
                                              << "cdpixmv|%1|80x80|6" << QSize(80, 80);
    QTest::newRow("id -1") << "-1" << QSize(90, 90) << QSize(80, 80) << 6 << false << "" << QSize();
    QTest::newRow("id 0") << "0" << QSize(90, 90) << QSize(80, 80) << 6 << false << "" << QSize();
    QTest::newRow("id not a number")
        << "1a" << QSize(90, 90) << QSize(80, 80) << 6 << false << "" << QSize();
}

void TestCacheThumbnails::thumbnails()
{
    QFETCH(QString, id);
    QFETCH(QSize, source);
    QFETCH(QSize, asked);
    QFETCH(int, corner);
    QFETCH(bool, video);
    QFETCH(QString, key);
    QFETCH(QSize, rendered);
    auto cache = makeCache();
    const QByteArray bytes = encoded(bands(source.width(), source.height()), "PNG");
    QString owner = id;
    if (video) {
        owner = QDir::tempPath() + "/Tavo_0101_0101.mp4";
        key = key.arg(owner);
        QVERIFY(cache->writeVideoThumbs(owner, "Tavo_0101_0101",
                                        bands(source.width(), source.height())));
    } else if (rendered.isValid()) {
        QVERIFY(cache->saveData(id, bytes));
    } else {
        writeFile(cacheFolder() + "s/" + id, bytes);
    }
    const QImage first = video ? CacheThumbnails::videoThumb(owner, asked, corner)
                               : CacheThumbnails::screenshotThumb(owner, asked, corner);
    QVERIFY(first.isNull()); // rendered off this thread
    if (!rendered.isValid()) {
        CacheThumbnails::waitForRenderings();
        QTest::qWait(20);
        QImage none;
        QVERIFY(
            !CacheThumbnails::findThumb(CacheThumbnails::screenshotKey(id, asked, corner), none));
        return;
    }
    QCOMPARE(video ? CacheThumbnails::videoKey(owner, asked, corner)
                   : CacheThumbnails::screenshotKey(owner, asked, corner),
             key);
    QVERIFY(waitForKey(key));
    QImage image;
    QVERIFY(CacheThumbnails::findThumb(key, image));
    QCOMPARE(image.size(), rendered);
    image.save(artefactPath("tst_cachethumbnails",
                            QString(QTest::currentDataTag()).replace(' ', '_') + ".png"));
    if (QByteArray(QTest::currentDataTag()).contains("middle") || video) {
        // The middle band fills the square; the edges are cut off equally.
        QVERIFY(near(image.pixelColor(3, 3), Qt::green));
        QVERIFY(near(image.pixelColor(image.width() - 4, image.height() - 4), Qt::green));
    }
    if (video)
        QVERIFY(!near(image.pixelColor(image.width() / 2, image.height() / 2), Qt::green));
    else
        QCOMPARE(video ? CacheThumbnails::videoThumb(owner, asked, corner)
                       : CacheThumbnails::screenshotThumb(owner, asked, corner),
                 image);
}

void TestCacheThumbnails::sameKeyRendersOnce()
{
    auto cache = makeCache();
    QVERIFY(cache->saveData("7", encoded(bands(60, 60), "PNG")));
    QSignalSpy rendered(ThumbnailRenderPool::shared().notifier(), &ThumbnailNotifier::rendered);
    for (int i = 0; i < 5; ++i)
        CacheThumbnails::screenshotThumb("7", QSize(40, 40), 6);
    CacheThumbnails::screenshotThumb("7", QSize(40, 40), 8);
    QVERIFY(QTest::qWaitFor([&] { return rendered.count() >= 2; }, 10000));
    QTest::qWait(50);
    QCOMPARE(rendered.count(), 2);
    QImage six;
    QImage eight;
    QVERIFY(CacheThumbnails::findThumb("cdpixm|7|40x40|6", six));
    QVERIFY(CacheThumbnails::findThumb("cdpixm|7|40x40|8", eight));
    QCOMPARE(six, eight); // the corner only tells keys apart
}

void TestCacheThumbnails::rendererRefusesTheGuiThread()
{
    QByteArray bytes = encoded(bands(30, 30), "PNG");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QString error;
    QTest::ignoreMessage(QtWarningMsg, "CacheThumbnails::renderThumb refused on the GUI thread");
    QVERIFY(CacheThumbnails::renderThumb(reader, QSize(20, 20), false, &error).isNull());
    QVERIFY(!error.isEmpty());
    // The same on a worker.
    buffer.seek(0);
    QImageReader again(&buffer);
    const QImage image = QtConcurrent::run([&] {
                             return CacheThumbnails::renderThumb(again, QSize(20, 20), false);
                         }).result();
    QCOMPARE(image.size(), QSize(20, 20));
}

void TestCacheThumbnails::rendersBelowTheGuiThread_data()
{
    QTest::addColumn<bool>("fromBytes");
    QTest::newRow("a stored file") << false;
    QTest::newRow("downloaded bytes") << true;
}

void TestCacheThumbnails::rendersBelowTheGuiThread()
{
    // Decoding must not take a processor from the GUI thread: the job's
    // thread (a new one, of a pool of its own) lowers itself.
    QFETCH(bool, fromBytes);
    const int before = lowPoolThreads();
    const int guiNice = BackgroundPriority::currentNice();
    {
        // Reported while its thread is still there: waiting for the pool
        // to be done ends its threads.
        ThumbnailRenderPool pool;
        QSignalSpy rendered(pool.notifier(), &ThumbnailNotifier::rendered);
        if (fromBytes)
            pool.renderBytes("low|1", "1", encoded(bands(30, 30), "PNG"), QSize(20, 20));
        else
            pool.queue("low|2", "no such table key", "2", QSize(20, 20), false);
        QVERIFY(rendered.wait(10000));
        QCOMPARE(lowPoolThreads(), before + 1);
    }
    QCOMPARE(BackgroundPriority::currentNice(), guiNice);
    QVERIFY(guiNice < BackgroundPriority::Nice);
}

void TestCacheThumbnails::damagedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray jpeg = encoded(bands(200, 200), "JPEG");
    QTest::newRow("truncated JPEG") << "s/51" << jpeg.left(jpeg.size() / 3);
    QTest::newRow("zero bytes") << "s/52" << QByteArray();
    QTest::newRow("30000 x 30000 PNG") << "s/53" << pngHeaderOnly(30000, 30000);
    QTest::newRow("junk in v") << "v/Tavo_0202_0202" << QByteArray("not a picture at all");
}

void TestCacheThumbnails::damagedFiles()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QDir().mkpath(cacheFolder() + "s");
    QDir().mkpath(cacheFolder() + "v");
    writeFile(cacheFolder() + file, bytes);
    const LogCapture log;
    auto cache = makeCache();
    const bool video = file.startsWith("v/");
    const QString owner = video ? QDir::tempPath() + "/Tavo_0202_0202.mp4" : file.mid(2);
    if (video)
        QVERIFY(cache->registerVideoThumb(owner));
    QVERIFY(CacheThumbnails::contains(owner));
    const QImage none = video ? CacheThumbnails::videoThumb(owner, QSize(50, 50), 6)
                              : CacheThumbnails::screenshotThumb(owner, QSize(50, 50), 6);
    QVERIFY(none.isNull());
    const QString key = video ? CacheThumbnails::videoKey(owner, QSize(50, 50), 6)
                              : CacheThumbnails::screenshotKey(owner, QSize(50, 50), 6);
    QVERIFY(waitForKey(key));
    QImage image;
    QVERIFY(!CacheThumbnails::findThumb(key, image));
    QVERIFY(!CacheThumbnails::contains(owner));
    QVERIFY(!QFile::exists(cacheFolder() + file));
    QVERIFY(log.contains("CacheThumbnails: dropping the damaged"));
    if (!video)
        QVERIFY(CacheThumbnails::loadScreenshotSource(owner).isNull());
}

void TestCacheThumbnails::budgetEvicts()
{
    auto cache = makeCache();
    const QSize side(40, 40);
    CacheThumbnails::setThumbBudget(10 * 40 * 40 * 4);
    for (int id = 1; id <= 11; ++id) {
        QVERIFY(cache->saveData(QString::number(id), encoded(bands(40, 40), "PNG")));
        CacheThumbnails::screenshotThumb(QString::number(id), side, 6);
        QVERIFY(waitForKey(CacheThumbnails::screenshotKey(QString::number(id), side, 6)));
    }
    QImage image;
    QVERIFY(!CacheThumbnails::findThumb("cdpixm|1|40x40|6", image));
    QVERIFY(CacheThumbnails::findThumb("cdpixm|11|40x40|6", image));
    QVERIFY(CacheThumbnails::findThumb("cdpixm|2|40x40|6", image));
    // Asked again: rendered again (and the least recently used goes).
    QVERIFY(CacheThumbnails::screenshotThumb("1", side, 6).isNull());
    QVERIFY(waitForKey("cdpixm|1|40x40|6"));
    QVERIFY(CacheThumbnails::findThumb("cdpixm|1|40x40|6", image));
    QVERIFY(!CacheThumbnails::findThumb("cdpixm|3|40x40|6", image));
}

void TestCacheThumbnails::saveDataReplaces()
{
    auto cache = makeCache();
    QVERIFY(cache->saveData("9", QByteArray(5000, 'a')));
    QVERIFY(cache->saveData("9", "short"));
    QCOMPARE(readFile(cacheFolder() + "s/9"), QByteArray("short"));
    QCOMPARE(CacheThumbnails::thumbPath("9"), cacheFolder() + "s/9");
    for (const QString &id : QStringList {"-3", "0", "../x", "1e3", ""})
        QVERIFY2(!cache->saveData(id, "x"), qPrintable(id));
    QCOMPARE(QDir(cacheFolder() + "s").entryList(QDir::Files), QStringList {"9"});

    // The complete base name names a recording's thumbnail.
    QVERIFY(cache->writeVideoThumbs("/r/a.b.mp4", "a.b", bands(10, 10)));
    QVERIFY(!cache->registerVideoThumb("/r/a.c.mp4"));
    QVERIFY(cache->registerVideoThumb("/other/a.b.mp4"));
}

void TestCacheThumbnails::tokenOnlyForTheService()
{
    const QString base = Service::apiBaseUrl();
    const QString token = "t+k/n";
    const QString service = CacheThumbnails::withToken(base + "/files/1?x=1", token);
    QCOMPARE(QUrlQuery(QUrl(service)).queryItemValue("access_token", QUrl::FullyDecoded), token);
    QCOMPARE(QUrlQuery(QUrl(service)).queryItemValue("x"), QString("1"));
    QCOMPARE(CacheThumbnails::withToken("https://elsewhere.test/1.jpg", token),
             QString("https://elsewhere.test/1.jpg"));
    QString plain = base;
    plain.replace("https:", "http:");
    QCOMPARE(CacheThumbnails::withToken(plain + "/1.jpg", token), plain + "/1.jpg");
}

void TestCacheThumbnails::downloads()
{
    // The service's list points at files below the session; each checks
    // the token.
    const QDateTime created(QDate(2024, 3, 5), QTime(14, 7, 9));
    QByteArray withExif = encoded(bands(60, 40), "JPEG");
    {
        QBuffer buffer(&withExif);
        buffer.open(QIODevice::ReadWrite);
        QVERIFY(
            rewriteJpegExifTags(&buffer, QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5)), "Cam 1"));
    }
    const QByteArray plainJpeg = encoded(bands(60, 40), "JPEG");
    const QByteArray png = encoded(bands(60, 40), "PNG");
    struct File
    {
        int id;
        QJsonObject reply;
    };
    auto served = [](const QString &path, const QByteArray &bytes, int status = 200) {
        return QJsonObject {{"path", path},
                            {"bodyBase64", QString::fromLatin1(bytes.toBase64())},
                            {"status", status},
                            {"token", kSeedToken},
                            {"times", 0}};
    };
    QJsonObject oversized {
        {"path", "/files/805"}, {"fillBytes", 300000}, {"token", kSeedToken}, {"times", 0}};
    const QList<File> files {
        {801, served("/files/801", withExif)},
        {802, served("/files/802", plainJpeg)},
        {803, served("/files/803", png)},
        {804, served("/files/804", "junk junk junk junk junk")},
        {805, oversized},
        {806, served("/files/806", png, 404)},
    };
    QJsonArray entries;
    for (const File &file : files) {
        QVERIFY(m_service.script(file.reply));
        entries.append(QJsonObject {
            {"id", file.id},
            {"dta_create", "2024-03-05 14:07:09"},
            {"info",
             QJsonObject {
                 {"file",
                  QJsonObject {
                      {"url", m_service.baseUrl() + QString("/files/%1").arg(file.id)}}}}}});
    }
    // 2024-03-05 14:07:09 UTC in local time.
    const QDateTime createdLocal
        = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC).toLocalTime();
    Q_UNUSED(created)
    QVERIFY(m_service.script(
        reply("/draw-screens/index", 200, QJsonObject {{"draw_screens", entries}})));
    CacheThumbnails::setMaxBodyBytes(200000);

    const LogCapture log;
    auto cache = makeCache();
    QSignalSpy updatedById(cache.get(), &CacheThumbnails::updatedById);
    runStartUp(cache.get());
    QVERIFY(QTest::qWaitFor([&] { return updatedById.count() >= 3; }, 15000));
    QVERIFY(QTest::qWaitFor(
        [&] { return cache->activeDownloads() == 0 && cache->queuedDownloads() == 0; }, 15000));
    QTest::qWait(100);
    QCOMPARE(updatedById.count(), 3);

    const QString s = cacheFolder() + "s/";
    QCOMPARE(readFile(s + "801"), withExif);
    ExifHeader header;
    QVERIFY(header.loadFromJpeg(readFile(s + "802")));
    QCOMPARE(header.software(), QString("UNKNOWN"));
    QCOMPARE(header.dateTimeOriginal(), ExifHeader::formatDateTime(createdLocal));
    QCOMPARE(QImage::fromData(readFile(s + "802")).size(), QSize(60, 40));
    QCOMPARE(readFile(s + "803"), png);
    JpgExif record;
    QVERIFY(ImageDownloader::lookupUrlRecord("803", record));
    QCOMPARE(record.software, QString("UNKNOWN"));
    QCOMPARE(record.dateTime, createdLocal);
    for (const QString &id : QStringList {"804", "805", "806"}) {
        QVERIFY2(!QFile::exists(s + id), qPrintable(id));
        QVERIFY(!CacheThumbnails::contains(id));
    }
    // Each went out with the token; none is logged with it.
    int withToken = 0;
    for (const QJsonValue &value : m_service.requests()) {
        const QJsonObject request = value.toObject();
        if (request.value("path").toString().startsWith("/files/"))
            withToken += request.value("query").toString().contains("access_token=" + kSeedToken);
    }
    QCOMPARE(withToken, 6);
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(kSeedToken), qPrintable(line));

    // The failed ones are queued again later; the stored ones are cached.
    const QString again
        = CacheThumbnails::withToken(m_service.baseUrl() + "/files/804", kSeedToken);
    QVERIFY(!cache->isCachedOrQueued("804", again));
    QVERIFY(!cache->requestDownload("804", again, createdLocal));
    QCOMPARE(cache->queuedDownloads(), 1);
    QVERIFY(cache->requestDownload("801", "https://x/801", createdLocal));
}

void TestCacheThumbnails::eightAtATime()
{
    auto cache = makeCache();
    const QByteArray png = encoded(bands(20, 20), "PNG");
    QVERIFY(m_service.script(QJsonObject {{"path", "/slow/*"},
                                          {"bodyBase64", QString::fromLatin1(png.toBase64())},
                                          {"delayMs", 1500},
                                          {"times", 0}}));
    QVERIFY(m_service.script(QJsonObject {{"path", "/hang"},
                                          {"bodyBase64", QString::fromLatin1(png.toBase64())},
                                          {"delayMs", 60000},
                                          {"times", 0}}));
    cache->requestDownload("900", m_service.baseUrl() + "/hang", QDateTime::currentDateTime());
    for (int i = 1; i <= 9; ++i)
        cache->requestDownload(QString::number(900 + i),
                               m_service.baseUrl() + QString("/slow/%1").arg(i),
                               QDateTime::currentDateTime());
    QCOMPARE(cache->queuedDownloads(), 10);
    cache->start();
    QVERIFY(QTest::qWaitFor([&] { return cache->activeDownloads() == 8; }, 5000));
    QCOMPARE(cache->queuedDownloads(), 2);
    // The hanging one holds a slot; the others pass it.
    QVERIFY(QTest::qWaitFor([&] { return CacheThumbnails::contains("909"); }, 15000));
    // The last one's slot is given back once its file is stored.
    QTRY_COMPARE_WITH_TIMEOUT(cache->activeDownloads(), 1, 5000);
    QVERIFY(!CacheThumbnails::contains("900"));
}

void TestCacheThumbnails::syncDeletesWhatTheServiceLacks()
{
    QDir().mkpath(cacheFolder() + "s");
    for (const QString &id : QStringList {"690", "111", "222"})
        writeFile(cacheFolder() + "s/" + id, encoded(bands(10, 10), "PNG"));
    auto cache = makeCache();
    QVERIFY(CacheThumbnails::contains("111"));
    QSignalSpy updated(cache.get(), &CacheThumbnails::updated);
    runStartUp(cache.get());
    QVERIFY(updated.wait(10000));
    // The seeded list holds 690 and others, not 111 or 222.
    QVERIFY(QFile::exists(cacheFolder() + "s/690"));
    QVERIFY(!QFile::exists(cacheFolder() + "s/111"));
    QVERIFY(!QFile::exists(cacheFolder() + "s/222"));
    QVERIFY(!CacheThumbnails::contains("111"));
    QVERIFY(CacheThumbnails::contains("690"));
    const QJsonObject request = lastRequest(m_service);
    Q_UNUSED(request)
}

void TestCacheThumbnails::failedListChangesNothing_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("warning");
    const QString path = QStringLiteral("/draw-screens/index");
    const QString kept = QStringLiteral(
        "CacheThumbnails: the screenshot list could not be read; the cached screenshots are kept");
    QTest::newRow("server error") << htmlReply(path, 500) << QString();
    QTest::newRow("no JSON") << htmlReply(path, 200) << kept;
    QTest::newRow("no list") << QJsonObject {{"path", path}, {"json", QJsonObject()}} << kept;
}

void TestCacheThumbnails::failedListChangesNothing()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, warning);
    QDir().mkpath(cacheFolder() + "s");
    writeFile(cacheFolder() + "s/111", encoded(bands(10, 10), "PNG"));
    QVERIFY(m_service.script(reply));
    if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^GetDrawImageAPI cannot read"));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    }
    auto cache = makeCache();
    runStartUp(cache.get());
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QJsonValue &r : m_service.requests())
                if (r.toObject().value("path").toString() == "/draw-screens/index")
                    return true;
            return false;
        },
        10000));
    // The list call is over once its request object is gone.
    QTRY_VERIFY_WITH_TIMEOUT(cache->findChildren<GetDrawImageAPI *>().isEmpty(), 10000);
    QTest::qWait(300);
    QVERIFY(QFile::exists(cacheFolder() + "s/111"));
    QVERIFY(CacheThumbnails::contains("111"));
    QCOMPARE(cache->queuedDownloads(), 0);
}

void TestCacheThumbnails::noKnownEmail()
{
    const LogCapture log;
    auto cache = makeCache(session(QString()));
    QVERIFY(log.contains("CacheThumbnails: no known user email, can't init db"));
    QVERIFY(cache->baseDir().isEmpty());
    QVERIFY(CacheThumbnails::isBusy());
    QVERIFY(!cache->saveData("5", "x"));
    QVERIFY(!cache->writeVideoThumbs("/r/a.mp4", "a", bands(4, 4)));
    runStartUp(cache.get());
    QVERIFY(!cache->isReady());
    // After a sign-in the start-up work runs.
    cache->setSession(session());
    runStartUp(cache.get());
    QVERIFY(cache->isReady());
    QVERIFY(!CacheThumbnails::isBusy());
    QVERIFY(cache->saveData("5", "x"));
}

void TestCacheThumbnails::teardownDuringVideoThread()
{
    const QString folder = QDir::tempPath() + "/many";
    QDir().mkpath(folder);
    QDir().mkpath(cacheFolder() + "v");
    const QByteArray jpeg = encoded(bands(400, 300), "JPEG");
    for (int i = 0; i < 150; ++i) {
        const QString name = QString("Tavo_0101_%1").arg(1000 + i);
        writeFile(folder + "/" + name + ".mp4", "v");
        writeFile(cacheFolder() + "v/" + name, jpeg);
    }
    CacheThumbnails::Session s = session();
    s.recordingDir = folder;
    auto cache = makeCache(s);
    runStartUp(cache.get());
    QElapsedTimer timer;
    timer.start();
    cache.reset();
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(CacheThumbnails::isBusy());
}

QTEST_MAIN(TestCacheThumbnails)
#include "tst_cachethumbnails.moc"
