// The strip of recent screenshots against the fake service: filled from
// the cache, refilled from the gallery (downloading only what the cache
// lacks), and its delete mark.

#include "../widgets/paintfixtures.h"
#include "logcapture.h"
#include "picturefixture.h"
#include "servicecall.h"

#include "api/drawimg.h"
#include "capture_frame/screenshotsview.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/cachestorage.h"
#include "entities/imagedownloader.h"
#include "entities/user.h"
#include "gallery/cachemanager.h"
#include "gallery/gallerybuttons.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace PaintFixtures;
using namespace servicecall;

namespace {

int side()
{
    return px100;
}

// A gallery entry of the service with its picture at url.
QJsonObject screen(int id, const QString &url, const QString &created)
{
    return {{"id", id},
            {"type", "image"},
            {"dta_create", created},
            {"url", url},
            {"is_shared", false},
            {"hash", QStringLiteral("h%1").arg(id)},
            {"shared_url", QJsonValue()},
            {"activated", false}};
}

QStringList requestPaths(FakeService &service)
{
    QStringList paths;
    for (const QJsonValue &r : service.requests())
        paths << r.toObject().value("method").toString() + " "
                + r.toObject().value("path").toString().section('/', -2);
    return paths;
}

} // namespace

class TestScreenshotsView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useMetrics(15);
        CacheStorage::instance().initDb(QStringLiteral("strip@tavo.test"));
        Globals::instance().options()->currentUser().setId(6161);
    }
    void init()
    {
        Globals::instance().cacheManager()->clear();
        m_service = FakeService();
        QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    }

    void fillsFromTheCache_data();
    void fillsFromTheCache();
    void refillsFromTheService();
    void deletes_data();
    void deletes();

private:
    FakeService m_service;
};

void TestScreenshotsView::fillsFromTheCache_data()
{
    QTest::addColumn<int>("pushed");
    QTest::addColumn<int>("items");
    QTest::newRow("nothing cached") << 0 << 0;
    QTest::newRow("two") << 2 << 3;
    QTest::newRow("eight, five kept") << 8 << 6;
}

void TestScreenshotsView::fillsFromTheCache()
{
    QFETCH(int, pushed);
    QFETCH(int, items);
    CacheManager *cache = Globals::instance().cacheManager();
    for (int i = 0; i < pushed; ++i)
        cache->push(picturefixture::filled(QColor(i * 30, 90, 160), QSize(40, 30)), QRect());
    ScreenshotsView view;
    QCOMPARE(view.count(), items);
    if (items == 0)
        return;
    QCOMPARE(view.width(), items * (px2 + side()) + px10);
    QCOMPARE(view.height(), px2 + side());
    for (int i = 0; i < items - 1; ++i) {
        auto *thumb = qobject_cast<ImageButton *>(view.itemWidget(view.item(i)));
        QVERIFY(thumb);
        QCOMPARE(thumb->objectName(), QStringLiteral("ImageButton%1").arg(i));
        QCOMPARE(thumb->size(), QSize(side(), side()));
    }
    auto *tile = qobject_cast<GalleryButton *>(view.itemWidget(view.item(items - 1)));
    QVERIFY(tile);
    QCOMPARE(tile->objectName(), QStringLiteral("opengalleryButton"));
    QSignalSpy clicked(&view, &ScreenshotsView::clickedIdx);
    QSignalSpy cancel(&view, &ScreenshotsView::cancel);
    view.resize(view.size());
    QTest::mouseClick(view.itemWidget(view.item(1)), Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), 1);
    QTest::mouseClick(tile, Qt::LeftButton);
    QCOMPARE(cancel.count(), 1);
}

void TestScreenshotsView::refillsFromTheService()
{
    // 810 is in the cache at index 0 already; 809 comes with a record of
    // its own, 808 without one.
    const QString withExif = picturefixture::serve(
        m_service, "/img/809.jpg", picturefixture::imageBytes(Qt::green, "JPG", QSize(30, 20)));
    const QString plain = picturefixture::serve(
        m_service, "/img/808.png", picturefixture::imageBytes(Qt::blue, "PNG", QSize(30, 20)));
    QVERIFY(!withExif.isEmpty() && !plain.isEmpty());
    QVERIFY(m_service.patchData(QJsonObject {
        {"drawScreens",
         QJsonArray {screen(810, m_service.baseUrl() + "/img/810.jpg", "2024-03-09 10:07:09"),
                     screen(809, withExif, "2024-03-08 11:07:09"),
                     screen(808, plain, "2024-03-07 12:07:09")}}}));
    CacheManager *cache = Globals::instance().cacheManager();
    cache->addPixmapToIndex(picturefixture::filled(Qt::red, QSize(30, 20)), "810", 0,
                            JpgExif {"Tavo", QDateTime(QDate(2024, 3, 9), QTime(10, 7, 9))});
    ScreenshotsView view;
    QCOMPARE(view.count(), 2);
    view.load();
    QTRY_COMPARE(cache->size(), 3);
    QTRY_VERIFY(!cache->pixmap(2).isNull());
    QCOMPARE(view.count(), 4);
    QCOMPARE(cache->name(0), QStringLiteral("810"));
    QCOMPARE(cache->name(1), QStringLiteral("809"));
    QCOMPARE(cache->name(2), QStringLiteral("808"));
    QCOMPARE(cache->pixmap(2).toImage().pixelColor(5, 5), QColor(Qt::blue));
    // The cached one was not downloaded; the others were, with the token in
    // the query of the service's own address.
    const QStringList paths = requestPaths(m_service);
    QVERIFY2(!paths.contains("GET img/810.jpg"), qPrintable(paths.join(", ")));
    QVERIFY2(paths.contains("GET img/808.png"), qPrintable(paths.join(", ")));
    for (const QJsonValue &r : m_service.requests())
        if (r.toObject().value("path").toString().endsWith("/img/808.png"))
            QVERIFY(r.toObject().value("query").toString().contains(
                "access_token=" + QUrl::toPercentEncoding(kSeedToken)));
    // No usable EXIF: "UNKNOWN" and the service's time.
    JpgExif record;
    QVERIFY(ImageDownloader::lookupUrlRecord("808", record));
    QCOMPARE(record.software, QStringLiteral("UNKNOWN"));
    QCOMPARE(record.dateTime, DrawImg::createdFromJson("2024-03-07 12:07:09"));
    QVERIFY(cache->isCached("808", 2));
    for (int i = 0; i < 3; ++i)
        QVERIFY(qobject_cast<ImageButton *>(view.itemWidget(view.item(i))));
}

void TestScreenshotsView::deletes_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("onService");
    QTest::newRow("a service id") << "123" << true;
    QTest::newRow("a local name") << "tavo-screen-2024-03-05-14-07-09.jpg" << false;
}

void TestScreenshotsView::deletes()
{
    QFETCH(QString, id);
    QFETCH(bool, onService);
    CacheManager *cache = Globals::instance().cacheManager();
    cache->addPixmapToIndex(picturefixture::filled(Qt::red), id, 0,
                            JpgExif {"Tavo", QDateTime(QDate(2024, 3, 9), QTime(10, 7, 9))});
    cache->addPixmapToIndex(picturefixture::filled(Qt::green), "77", 1,
                            JpgExif {"Tavo", QDateTime(QDate(2024, 3, 9), QTime(10, 7, 9))});
    ScreenshotsView view;
    auto *thumb = qobject_cast<ImageButton *>(view.itemWidget(view.item(0)));
    QVERIFY(thumb);
    emit thumb->buttonClose();
    QCOMPARE(cache->size(), 1);
    QCOMPARE(cache->name(0), QStringLiteral("77"));
    if (onService) {
        QTRY_VERIFY(requestPaths(m_service).contains("GET draw-screens/index"));
        const QStringList paths = requestPaths(m_service);
        QCOMPARE(paths.first(), QStringLiteral("DELETE draw-screens/delete"));
        const QJsonObject body
            = QJsonDocument::fromJson(
                  m_service.requests().first().toObject().value("body").toString().toUtf8())
                  .object();
        QCOMPARE(body, (QJsonObject {{"ids", QJsonArray {"123"}}}));
    } else {
        QTest::qWait(200);
        QCOMPARE(m_service.requests().size(), 0);
    }
}

QTEST_MAIN(TestScreenshotsView)
#include "tst_screenshotsview.moc"
