#include "api/activatelinkapi.h"
#include "api/deleteimageapi.h"
#include "api/enqueueapirequest.h"
#include "api/getdrawimageapi.h"
#include "api/sharednetworkmanager.h"
#include "api/shareimageapi.h"
#include "api/sharevideoapi.h"
#include "entities/imagedownloader.h"
#include "platform/exif/exifheader.h"
#include "servicecall.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace servicecall;

namespace {

QPixmap screenshot()
{
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QPainter(&image).fillRect(10, 10, 20, 12, Qt::yellow);
    return QPixmap::fromImage(image);
}

QStringList idsOf(const QList<DrawImg> &images)
{
    QStringList ids;
    for (const DrawImg &image : images)
        ids.append(image.id);
    return ids;
}

// Every thread of the global pool held until release(): work handed to the
// pool meanwhile waits behind them.
class WorkersHeld
{
public:
    WorkersHeld()
        : m_count(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_count; ++i)
            QThreadPool::globalInstance()->start([this] {
                m_started.release();
                m_gate.acquire();
            });
        m_started.acquire(m_count);
    }
    ~WorkersHeld()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
    }
    void release()
    {
        m_gate.release(m_count - m_released);
        m_released = m_count;
    }

private:
    const int m_count;
    int m_released = 0;
    QSemaphore m_started;
    QSemaphore m_gate;
};

} // namespace

class TestGalleryRequests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void listPages_data();
    void listPages();
    void listEntries();
    void createdTimes_data();
    void createdTimes();
    void listKeepsEntriesUntilSetParams();
    void listReadOffThread_data();
    void listReadOffThread();
    void deleteImages_data();
    void deleteImages();
    void shareImage_data();
    void shareImage();
    void shareImageFileNameIsEscaped();
    void shareErrors_data();
    void shareErrors();
    void imageThatCannotBeEncoded();
    void shareVideo();
    void videoThatCannotBeRead();
    void activateLink();
    void activateHashIsEncoded();
    void listedFilesDownload_data();
    void listedFilesDownload();

private:
    template<typename Api, typename... Args> Api *run(Args... args)
    {
        auto *api = new Api(this);
        Outcome outcome(api);
        enqueueApiRequest(api, args...);
        if (!outcome.wait())
            qWarning() << "call did not end";
        return api;
    }

    FakeService m_service;
};

void TestGalleryRequests::init()
{
    m_service = FakeService();
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
}

void TestGalleryRequests::listPages_data()
{
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("first page") << 5 << 1 << int(GetDrawImageAPI::Image)
                                << "per-page=5&filters[type]=image"
                                << QStringList {"690", "689", "688", "686", "685"};
    QTest::newRow("second page") << 5 << 2 << int(GetDrawImageAPI::Image)
                                 << "per-page=5&filters[type]=image&page=2"
                                 << QStringList {"684", "682"};
    QTest::newRow("past the end") << 5 << 3 << int(GetDrawImageAPI::Image)
                                  << "per-page=5&filters[type]=image&page=3" << QStringList {};
    QTest::newRow("videos") << 500 << 1 << int(GetDrawImageAPI::Video)
                            << "per-page=500&filters[type]=video" << QStringList {"687", "683"};
    QTest::newRow("other type: no filter")
        << 3 << 1 << 7 << "per-page=3" << QStringList {"690", "689", "688"};
}

void TestGalleryRequests::listPages()
{
    QFETCH(int, perPage);
    QFETCH(int, page);
    QFETCH(int, type);
    QFETCH(QString, query);
    QFETCH(QStringList, ids);
    auto *api = new GetDrawImageAPI(this);
    api->setMediaType(type);
    Outcome outcome(api);
    enqueueApiRequest(api, perPage, page);
    QVERIFY(outcome.wait());
    QStringList got;
    for (const DrawImg &image : api->drawImages())
        got.append(image.id);
    QCOMPARE(got, ids);
    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("path").toString(), QString("/draw-screens/index"));
    QCOMPARE(QUrl::fromPercentEncoding(request.value("query").toString().toLatin1()), query);
}

void TestGalleryRequests::listEntries()
{
    const QJsonArray entries {
        QJsonObject {
            {"id", 12},
            {"dta_create", "2024-03-05 14:07:09"},
            {"info", QJsonObject {{"file", QJsonObject {{"url", "https://f.test/12.jpg"}}}}}},
        QJsonObject {{"dta_create", "2024-03-05.14:07:09"}},
        QJsonObject {{"id", "13"}, {"dta_create", "yesterday"}},
    };
    QVERIFY(m_service.script(
        reply("/draw-screens/index", 200, QJsonObject {{"draw_screens", entries}})));
    const QList<DrawImg> images = run<GetDrawImageAPI>(5)->drawImages();
    QCOMPARE(images.size(), 3);
    const QDateTime instant(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    QCOMPARE(images[0].id, QString("12"));
    QCOMPARE(images[0].url, QString("https://f.test/12.jpg"));
    QCOMPARE(images[0].created, instant);
    QCOMPARE(images[0].created.timeSpec(), Qt::LocalTime);
    QCOMPARE(images[1].id, QString("0")); // no id
    QCOMPARE(images[1].url, QString()); // no "info"
    QCOMPARE(images[1].created, instant);
    QCOMPARE(images[2].id, QString("0")); // a text is no number
    QVERIFY(!images[2].created.isValid());
}

void TestGalleryRequests::createdTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("utc"); // invalid: none
    const QDateTime instant(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    QTest::newRow("space") << "2024-03-05 14:07:09" << instant;
    QTest::newRow("dot") << "2024-03-05.14:07:09" << instant;
    QTest::newRow("leap day") << "2024-02-29 00:00:00"
                              << QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC);
    QTest::newRow("end of year") << "1999-12-31 23:59:59"
                                 << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    QTest::newRow("no such day") << "2023-02-29 10:00:00" << QDateTime();
    QTest::newRow("month 13") << "2024-13-05 14:07:09" << QDateTime();
    QTest::newRow("hour 24") << "2024-03-05 24:00:00" << QDateTime();
    QTest::newRow("minute 60") << "2024-03-05 14:60:09" << QDateTime();
    QTest::newRow("letter") << "2024-03-0x 14:07:09" << QDateTime();
    QTest::newRow("T between") << "2024-03-05T14:07:09" << QDateTime();
    QTest::newRow("trailing") << "2024-03-05 14:07:09Z" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

// What the service sends is read as UTC and shown in local time; other
// shapes go to the general parser, as before.
void TestGalleryRequests::createdTimes()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, utc);
    const QDateTime created = DrawImg::createdFromJson(text);
    QCOMPARE(created.isValid(), utc.isValid());
    if (!utc.isValid())
        return;
    QCOMPARE(created.timeSpec(), Qt::LocalTime);
    QCOMPARE(created.toUTC(), utc.toUTC());
}

void TestGalleryRequests::listKeepsEntriesUntilSetParams()
{
    auto *api = run<GetDrawImageAPI>(2);
    QCOMPARE(api->drawImages().size(), 2);
    QVERIFY(api->listRead());
    Outcome outcome(api);
    QVERIFY(m_service.script(htmlReply("/draw-screens/index", 200)));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^GetDrawImageAPI cannot read the list reply \\(.+ at "
                                            "byte \\d+\\); the list stays as it was$"));
    api->sendRequest();
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);
    QCOMPARE(api->drawImages().size(), 2); // a reply that is no JSON changes nothing
    QVERIFY(!api->listRead());
    api->sendRequest();
    QVERIFY(outcome.wait(2));
    QVERIFY(api->listRead());
    QCOMPARE(api->drawImages().size(), 4); // replies append
    enqueueApiRequest(api, 1);
    QVERIFY(outcome.wait(3));
    QCOMPARE(api->drawImages().size(), 1);
}

void TestGalleryRequests::listReadOffThread_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QList<QStringList>>("lists"); // at each finished()
    const QStringList first {"690", "689", "688", "686", "685"};
    const QStringList second {"684", "682"};
    QTest::newRow("nothing") << "" << QList<QStringList> {first};
    QTest::newRow("next call queued") << "queue" << QList<QStringList> {first, second};
    QTest::newRow("sent again") << "send" << QList<QStringList> {second};
    QTest::newRow("object deleted") << "delete" << QList<QStringList> {};
}

// The list reply is read on a worker: the call stays busy until its entries
// are in, later calls wait for it, and a reading that is no longer wanted
// touches nothing.
void TestGalleryRequests::listReadOffThread()
{
    QFETCH(QString, meanwhile);
    QFETCH(QList<QStringList>, lists);
    QPointer<GetDrawImageAPI> api = new GetDrawImageAPI(this);
    Outcome outcome(api);
    QList<QStringList> seen;
    connect(api, &BaseAPI::finished, this, [&] { seen.append(idsOf(api->drawImages())); });
    WorkersHeld workers;
    QSignalSpy arrived(sharedNetworkManager().get(), &QNetworkAccessManager::finished);
    enqueueApiRequest(api.data(), 5, 1);
    QVERIFY(arrived.wait());
    QCOMPARE(outcome.ends(), 0);
    QVERIFY(api->isBusy());
    QVERIFY(api->drawImages().isEmpty());
    if (meanwhile == "queue") {
        QVERIFY(!enqueueApiRequest(api.data(), 5, 2));
    } else if (meanwhile == "send") {
        QTest::ignoreMessage(QtInfoMsg, "GetDrawImageAPI reply dropped: a newer request was sent");
        api->setParams(5, 2);
        api->sendRequest();
    } else if (meanwhile == "delete") {
        delete api;
    }
    workers.release();
    if (!lists.isEmpty())
        QVERIFY(outcome.wait(lists.size()));
    // Whatever is still on its way has come.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(seen, lists);
    QCOMPARE(outcome.ends(), lists.size());
    QCOMPARE(api.isNull(), meanwhile == "delete");
    if (api)
        QVERIFY(!api->isBusy());
}

void TestGalleryRequests::deleteImages_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("two") << QStringList {"690", "688"};
    QTest::newRow("none") << QStringList {};
}

void TestGalleryRequests::deleteImages()
{
    QFETCH(QStringList, ids);
    auto *api = run<DeleteImageAPI>(ids);
    Q_UNUSED(api)
    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("method").toString(), QString("DELETE"));
    QCOMPARE(request.value("path").toString(), QString("/draw-screens/delete"));
    QCOMPARE(FakeService::header(request, "Content-Type"), QByteArray("application/json"));
    QCOMPARE(jsonBody(request), (QJsonObject {{"ids", QJsonArray::fromStringList(ids)}}));
    for (const QString &id : ids)
        QVERIFY(drawScreen(m_service, id.toInt()).isEmpty());
    QCOMPARE(m_service.data().value("drawScreens").toArray().size(), 9 - ids.size());
}

void TestGalleryRequests::shareImage_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("shared");
    QTest::newRow("shared") << "tavo-screen-2024-03-05-14-07-09.jpg" << true;
    QTest::newRow("private") << "tavo-screen-2024-03-05-14-07-10.jpg" << false;
    QTest::newRow("named .png, sent as JPEG") << "Tavo_0503_1407.png" << true;
}

void TestGalleryRequests::shareImage()
{
    QFETCH(QString, fileName);
    QFETCH(bool, shared);
    auto *api = run<ShareImageAPI>(fileName, screenshot(), shared);

    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("method").toString(), QString("POST"));
    QCOMPARE(request.value("path").toString(), QString("/draw-screens/create"));
    QVERIFY(FakeService::header(request, "Content-Type").startsWith("multipart/form-data"));
    const QJsonArray parts = lastUpload(m_service);
    QCOMPARE(parts.size(), 2);
    const QJsonObject img = parts[0].toObject();
    QCOMPARE(img.value("name").toString(), QString("img"));
    QCOMPARE(img.value("filename").toString(), fileName);
    QCOMPARE(img.value("headers").toObject().value("content-type").toString(),
             QString("image/jpeg"));
    const QByteArray jpeg = partData(img);
    ExifHeader exif;
    QVERIFY(exif.loadFromJpeg(jpeg));
    QCOMPARE(exif.software(), QStringLiteral("Tavo %1").arg(Globals::versionWithOs()));
    QVERIFY(!exif.dateTimeOriginal().isEmpty());
    QCOMPARE(QImage::fromData(jpeg, "JPEG").size(), QSize(64, 40));
    QCOMPARE(parts[1].toObject().value("name").toString(), QString("is_shared"));
    QCOMPARE(partData(parts[1].toObject()), QByteArray(shared ? "1" : "0"));

    const QJsonObject stored = drawScreen(m_service, api->id());
    QVERIFY(!stored.isEmpty());
    QCOMPARE(api->hash(), stored.value("hash").toString());
    QCOMPARE(api->isShared(), shared);
    QCOMPARE(api->link(), stored.value(shared ? "shared_url" : "url").toString());
    QVERIFY(api->created().isValid());
    QCOMPARE(api->fileName(), fileName);
}

void TestGalleryRequests::shareImageFileNameIsEscaped()
{
    run<ShareImageAPI>(QString("evil\"\r\nX-Injected: 1\r\n.jpg"), screenshot(), true);
    const QJsonObject img = part(lastUpload(m_service), "img");
    QCOMPARE(img.value("filename").toString(), QString("evil%22%0D%0AX-Injected: 1%0D%0A.jpg"));
    QVERIFY(!img.value("headers").toObject().contains("x-injected"));
}

void TestGalleryRequests::shareErrors_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QStringList>("emitted"); // in the order emitted
    const QString path = "/draw-screens/create";
    QTest::newRow("first error of img")
        << reply(path, 417, QJsonObject {{"first_errors", QJsonObject {{"img", "Too large."}}}})
        << QStringList {"share: Too large.", "error"};
    QTest::newRow("JSON without first_errors")
        << reply(path, 400, QJsonObject {{"name", "Bad Request"}, {"message", "m"}})
        << QStringList {"share: ", "error"};
    QTest::newRow("not JSON") << htmlReply(path, 502) << QStringList {"error"};
}

void TestGalleryRequests::shareErrors()
{
    QFETCH(QJsonObject, script);
    QFETCH(QStringList, emitted);
    QVERIFY(m_service.script(script));
    QVERIFY(m_service.script(script)); // the video share too
    QStringList got;
    auto *image = new ShareImageAPI(this);
    connect(image, &ShareImageAPI::shareImageError, this,
            [&](const QString &message) { got.append("share: " + message); });
    connect(image, &BaseAPI::error, this, [&] { got.append("error"); });
    Outcome outcome(image);
    enqueueApiRequest(image, QString("a.jpg"), screenshot(), true);
    QVERIFY(outcome.wait());
    QCOMPARE(got, emitted);
    QCOMPARE(image->id(), -1);
    QVERIFY(image->errorName().isEmpty()); // the base does not read the body

    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mp4");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not really a video") > 0);
    file.close();
    got.clear();
    auto *video = new ShareVideoAPI(this);
    connect(video, &ShareVideoAPI::shareVideoError, this,
            [&](const QString &message) { got.append("share: " + message); });
    connect(video, &BaseAPI::error, this, [&] { got.append("error"); });
    Outcome videoOutcome(video);
    enqueueApiRequest(video, path, true);
    QVERIFY(videoOutcome.wait());
    QCOMPARE(got, emitted);
}

void TestGalleryRequests::imageThatCannotBeEncoded()
{
    // Not sent as an empty upload: the share error, then the base's error,
    // and the next queued call still goes out.
    const int before = m_service.requests().size();
    auto *api = new ShareImageAPI(this);
    QStringList got;
    connect(api, &ShareImageAPI::shareImageError, this,
            [&](const QString &message) { got.append(message.isEmpty() ? "" : "share"); });
    connect(api, &BaseAPI::error, this, [&] { got.append("error"); });
    Outcome outcome(api);
    enqueueApiRequest(api, QString("a.jpg"), QPixmap(), true);
    QCOMPARE(got, (QStringList {"share", "error"}));
    QCOMPARE(outcome.error.count(), 1);
    QVERIFY(!api->isBusy());
    QVERIFY(!api->isNetworkError());
    QVERIFY(!api->errorMessage().isEmpty());
    QCOMPARE(m_service.requests().size(), before);

    enqueueApiRequest(api, QString("b.jpg"), screenshot(), true);
    QVERIFY(outcome.wait(2));
    QCOMPARE(outcome.finished.count(), 1);
    QCOMPARE(part(lastUpload(m_service), "img").value("filename").toString(), QString("b.jpg"));
}

void TestGalleryRequests::shareVideo()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Tavo_0503_1407.mp4");
    QFile file(path);
    const QByteArray bytes = QByteArray("\0\0\0\x18"
                                        "ftypisom",
                                        12)
        + QByteArray(3000, 'v');
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    auto *api = run<ShareVideoAPI>(path, true);
    const QJsonArray parts = lastUpload(m_service);
    const QJsonObject img = part(parts, "img");
    QCOMPARE(img.value("filename").toString(), QString("Tavo_0503_1407.mp4"));
    QCOMPARE(img.value("headers").toObject().value("content-type").toString(),
             QString("video/mp4"));
    QCOMPARE(partData(img), bytes);
    QCOMPARE(partData(part(parts, "is_shared")), QByteArray("1"));
    QVERIFY(api->id() > 0);
    QCOMPARE(api->link(), drawScreen(m_service, api->id()).value("shared_url").toString());
}

void TestGalleryRequests::videoThatCannotBeRead()
{
    const int before = m_service.requests().size();
    auto *api = new ShareVideoAPI(this);
    QSignalSpy shareError(api, &ShareVideoAPI::shareVideoError);
    Outcome outcome(api);
    enqueueApiRequest(api, QString("/no/such/video.mp4"), true);
    QCOMPARE(shareError.count(), 1);
    QVERIFY(shareError[0][0].toString().contains("video.mp4"));
    QCOMPARE(outcome.error.count(), 1);
    QCOMPARE(m_service.requests().size(), before);
}

void TestGalleryRequests::activateLink()
{
    auto *share = run<ShareImageAPI>(QString("a.jpg"), screenshot(), true);
    const int id = share->id();
    QVERIFY(!drawScreen(m_service, id).value("activated").toBool());
    run<ActivateLinkAPI>(share->hash());
    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("method").toString(), QString("POST"));
    QCOMPARE(request.value("path").toString(), QString("/draw-screens/activate"));
    QCOMPARE(queryKeys(request), QStringList {"hash"});
    QVERIFY(FakeService::header(request, "Content-Type").startsWith("multipart/form-data"));
    QCOMPARE(lastUpload(m_service).size(), 2); // the activation stored no upload
    QVERIFY(drawScreen(m_service, id).value("activated").toBool());

    auto *unknown = new ActivateLinkAPI(this);
    Outcome outcome(unknown);
    enqueueApiRequest(unknown, QString("no-such-hash"));
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.error.count(), 1);
}

void TestGalleryRequests::activateHashIsEncoded()
{
    const QString hash = "a+b&c=d#e/f?g h%";
    run<ActivateLinkAPI>(hash);
    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("path").toString(), QString("/draw-screens/activate"));
    QCOMPARE(queryItems(request), (QList<QPair<QString, QString>> {{"hash", hash}}));
    QCOMPARE(request.value("query").toString(), QString("hash=a%2Bb%26c%3Dd%23e%2Ff%3Fg%20h%25"));
}

void TestGalleryRequests::listedFilesDownload_data()
{
    QTest::addColumn<bool>("shared");
    QTest::newRow("private") << false;
    QTest::newRow("shared") << true;
}

// The address of an uploaded screenshot leads to its file, as the gallery
// and the recent-screenshots strip download it.
void TestGalleryRequests::listedFilesDownload()
{
    QFETCH(bool, shared);
    const int id = run<ShareImageAPI>(QString("tavo screen.jpg"), screenshot(), shared)->id();
    const QByteArray sent = partData(part(lastUpload(m_service), "img"));
    const QString url = drawScreen(m_service, id).value("url").toString();
    QVERIFY2(url.startsWith(m_service.baseUrl() + "/files/"), qPrintable(url));
    ImageDownloader downloader;
    QSignalSpy finished(&downloader, &ImageDownloader::urlFinished);
    downloader.loadPixmap(url, [](const QPixmap &) {});
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(1).toByteArray(), sent);
}

QTEST_MAIN(TestGalleryRequests)
#include "tst_galleryrequests.moc"
