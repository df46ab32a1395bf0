#include "api/shareimageapi.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/cachestorage.h"
#include "entities/imagedownloader.h"
#include "entities/user.h"
#include "gallery/cachemanager.h"

#include "exiv2tags.h"
#include "logcapture.h"
#include "servicecall.h"
#include "testneeds.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace servicecall;

namespace {

const QString kUser = QStringLiteral("gallery@tavo.test");
constexpr int kUserId = 4242;
constexpr QSize kSize(8, 6);

// Picture number n: its colour tells it apart.
QPixmap picture(int n)
{
    QImage image(kSize, QImage::Format_RGB32);
    image.fill(QColor(n * 20, 100, 200));
    return QPixmap::fromImage(image);
}

// An entry as "name:n", where a local name reads "local", n is the picture
// number ("-" for none) and a size other than the usual follows after "@".
QString describe(const CacheManager &manager, int index)
{
    static const QRegularExpression local(QStringLiteral("^tavo-screen-\\d{4}(-\\d\\d){5}\\.jpg$"));
    QString name = manager.name(index);
    if (local.match(name).hasMatch())
        name = QStringLiteral("local");
    const QPixmap pixmap = manager.pixmap(index);
    QString id = QStringLiteral("-");
    if (!pixmap.isNull()) {
        id = QString::number(qRed(pixmap.toImage().pixel(0, 0)) / 20);
        if (pixmap.size() != kSize)
            id += QStringLiteral("@%1x%2").arg(pixmap.width()).arg(pixmap.height());
    }
    return name + QLatin1Char(':') + id;
}

QStringList describe(const CacheManager &manager)
{
    QStringList entries;
    for (int i = 0; i < manager.size(); ++i)
        entries.append(describe(manager, i));
    return entries;
}

// Runs one operation: "push N", "pushRect N" (a 4 x 3 part), "pushEmpty N"
// (an empty rectangle), "pushNull", "add N INDEX NAME", "addNull INDEX",
// "remove INDEX".
void run(CacheManager &manager, const QString &operation)
{
    const QStringList words = operation.split(' ');
    const QString verb = words[0];
    const int n = words.value(1).toInt();
    if (verb == "push")
        manager.push(picture(n), QRect(QPoint(0, 0), kSize));
    else if (verb == "pushRect")
        manager.push(picture(n), QRect(2, 1, 4, 3));
    else if (verb == "pushEmpty")
        manager.push(picture(n), QRect());
    else if (verb == "pushNull")
        manager.push(QPixmap(), QRect(0, 0, 4, 4));
    else if (verb == "add")
        manager.addPixmapToIndex(picture(n), words[3], words[2].toInt(),
                                 JpgExif {"Cam", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))});
    else if (verb == "addNull")
        manager.addPixmapToIndex(QPixmap(), "x", words[1].toInt(), JpgExif {});
    else if (verb == "remove")
        manager.removeScreenShot(n);
    else
        QFAIL(qPrintable("unknown operation " + operation));
}

QVariantList storedRow()
{
    CacheStorage::instance().flushPendingWrites();
    return CacheStorage::instance()
        .getData(CacheStorage::RecentScreenshots, QString::number(kUserId))
        .toList();
}

void storeRow(const QVariantList &row)
{
    CacheStorage::instance().saveDataAsync(CacheStorage::RecentScreenshots, row,
                                           QString::number(kUserId));
    CacheStorage::instance().flushPendingWrites();
}

} // namespace

class TestCacheManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void operations_data();
    void operations();
    void localName();
    void isCached();
    void saveAndLoad();
    void loadPlainNamesAndOddRow();
    void globalManager();
    void sharedLink();
    void privateLinkAfterShared();
    void activationFails();
    void uploadError();
    void twoPushesInOneSecond();
    void batchWithFailure();
    void batchSkipsPaddingAndIds();
    void batchWaitsForUploadsOnTheirWay();

private:
    FakeService m_service;
};

void TestCacheManager::initTestCase()
{
    CacheStorage::instance().initDb(kUser);
    QVERIFY(CacheStorage::instance().isOpen());
    QVERIFY(CacheStorage::instance().filePath().startsWith(QDir::homePath())
            || CacheStorage::instance().filePath().contains("tavo-test"));
    Globals::instance().options()->currentUser().setId(kUserId);
}

void TestCacheManager::init()
{
    storeRow({});
    m_service = FakeService();
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
}

void TestCacheManager::operations_data()
{
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("logged");

    QTest::newRow("six pushes keep the five newest")
        << QStringList {"push 1", "push 2", "push 3", "push 4", "push 5", "push 6"}
        << QStringList {"local:6", "local:5", "local:4", "local:3", "local:2"}
        << QStringList {"CacheManager::push()", "Saving cache..."};
    QTest::newRow("part of a picture; empty rectangle is the whole")
        << QStringList {"pushRect 1", "pushEmpty 2"} << QStringList {"local:2", "local:1@4x3"}
        << QStringList {};
    QTest::newRow("index 3 on an empty list pads")
        << QStringList {"add 4 3 690"} << QStringList {":-", ":-", ":-", "690:4"}
        << QStringList {"CacheManager::addPixmapToIndex exif"};
    QTest::newRow("index 7 on two entries: picture trimmed away")
        << QStringList {"push 1", "push 2", "add 3 7 690"}
        << QStringList {"local:2", "local:1", ":-", ":-", ":-"} << QStringList {};
    QTest::newRow("index far beyond the list")
        << QStringList {"push 1", "add 3 2000000000 690"}
        << QStringList {"local:1", ":-", ":-", ":-", ":-"} << QStringList {};
    QTest::newRow("replaces the entry at the index")
        << QStringList {"push 1", "push 2", "add 5 1 690"} << QStringList {"local:2", "690:5"}
        << QStringList {};
    QTest::newRow("negative index")
        << QStringList {"push 1", "add 2 -1 690"} << QStringList {"local:1"}
        << QStringList {"CacheManager::addPixmapToIndex exif not added! false -1"};
    QTest::newRow("null pictures")
        << QStringList {"push 1", "addNull 0", "pushNull"} << QStringList {"local:1"}
        << QStringList {"CacheManager::addPixmapToIndex exif not added! true 0",
                        "CacheManager::push not added! true"};
    QTest::newRow("remove") << QStringList {"push 1",   "push 2",   "push 3",
                                            "remove 1", "remove 5", "remove -1"}
                            << QStringList {"local:3", "local:1"}
                            << QStringList {"CacheManager::removeScreenShot"};
}

void TestCacheManager::operations()
{
    QFETCH(QStringList, operations);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, logged);
    LogCapture log;
    CacheManager manager;
    for (const QString &operation : operations)
        run(manager, operation);
    QCOMPARE(describe(manager), entries);
    for (const QString &line : logged)
        QVERIFY2(log.contains(line), qPrintable(line));

    // Every change was saved: a new manager loads the same list.
    CacheStorage::instance().flushPendingWrites();
    CacheManager reloaded;
    reloaded.load();
    QCOMPARE(describe(reloaded), entries);
}

void TestCacheManager::localName()
{
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    QCOMPARE(CacheManager::localName(when), QString("tavo-screen-2024-03-05-14-07-09.jpg"));

    CacheManager manager;
    const QDateTime before = QDateTime::currentDateTime();
    manager.push(picture(1), QRect());
    const QDateTime pushed
        = QDateTime::fromString(manager.name(0).mid(12, 19), QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
    QVERIFY(pushed.isValid());
    QVERIFY(pushed >= before.addSecs(-1) && pushed <= QDateTime::currentDateTime());
}

void TestCacheManager::isCached()
{
    CacheManager manager;
    manager.push(picture(1), QRect());
    manager.addPixmapToIndex(picture(2), "690", 1,
                             JpgExif {"Cam", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))});
    manager.addPixmapToIndex(picture(3), "691", 2, JpgExif {"Cam", QDateTime()});
    QVERIFY(!manager.isCached(manager.name(0), 0)); // pushed: no date yet
    QVERIFY(manager.isCached("690", 1));
    QVERIFY(!manager.isCached("690", 0));
    QVERIFY(!manager.isCached("691", 2));
    QVERIFY(!manager.isCached("690", 9));
    QVERIFY(manager.pixmap(5).isNull());
    QVERIFY(manager.name(-1).isEmpty());
}

void TestCacheManager::saveAndLoad()
{
    const QDateTime date(QDate(2024, 1, 2), QTime(3, 4, 5));
    CacheManager manager;
    manager.push(picture(1), QRect());
    manager.addPixmapToIndex(picture(2), "690", 1, JpgExif {"Cam", date});
    manager.save();

    // The row: ImagesProp, picture, ImagesProp, picture.
    const QVariantList row = storedRow();
    QCOMPARE(row.size(), 4);
    QCOMPARE(QMetaType::typeName(row[0].userType()), "ImagesProp");
    QCOMPARE(row[1].userType(), int(QMetaType::QPixmap));
    QCOMPARE(row[2].value<ImagesProp>().software, QString("Cam"));
    QCOMPARE(row[2].value<ImagesProp>().dateTime, date);

    // Into the same manager (replacing what it holds) and into a new one.
    manager.push(picture(3), QRect());
    manager.clear();
    QCOMPARE(manager.size(), 0);
    storeRow(row);
    manager.load();
    QCOMPARE(describe(manager), (QStringList {"local:1", "690:2"}));
    QVERIFY(manager.isCached("690", 1));
    CacheManager other;
    other.load();
    QCOMPARE(describe(other), describe(manager));

    // Another user's row is not this one's.
    Globals::instance().options()->currentUser().setId(kUserId + 1);
    other.load();
    Globals::instance().options()->currentUser().setId(kUserId);
    QCOMPARE(other.size(), 0);
}

void TestCacheManager::loadPlainNamesAndOddRow()
{
    QImage image(kSize, QImage::Format_RGB32);
    image.fill(QColor(7 * 20, 0, 0));
    storeRow({"a.jpg", QVariant::fromValue(picture(1)), "12", "not a picture", "odd"});
    LogCapture log;
    CacheManager manager;
    manager.load();
    QCOMPARE(describe(manager), (QStringList {"a.jpg:1", "12:-"}));
    QVERIFY(!manager.isCached("a.jpg", 0));
    QVERIFY(log.contains("CacheManager::load: dropping the unpaired last of 5 stored elements"));
    QVERIFY(log.contains("Cache loaded"));

    storeRow({QVariant::fromValue(ImagesProp {"13", "S", QDateTime()}), image});
    manager.load();
    QCOMPARE(describe(manager), QStringList {"13:7"}); // an image reads as a picture

    // No row at all.
    CacheStorage::instance().removeData(CacheStorage::RecentScreenshots, QString::number(kUserId));
    manager.load();
    QCOMPARE(manager.size(), 0);
}

void TestCacheManager::globalManager()
{
    CacheManager *manager = Globals::instance().cacheManager();
    QVERIFY(manager);
    QCOMPARE(manager->parent(), &Globals::instance());
    QCOMPARE(Globals::instance().cacheManager(), manager);
    QVERIFY(QMetaType::type("ImagesProp") != QMetaType::UnknownType);
}

void TestCacheManager::sharedLink()
{
    CacheManager manager;
    manager.push(picture(1), QRect());
    const QString name = manager.name(0);
    QSignalSpy finished(&manager, &CacheManager::loadingFinished);
    QSignalSpy errors(&manager, &CacheManager::shareApiError);
    QSignalSpy gallery(&Globals::instance(), &Globals::screenGalleryUpdate);
    manager.requestSharedLink();
    QVERIFY(finished.wait(10000));
    QCOMPARE(errors.count(), 0);
    QCOMPARE(gallery.count(), 1);
    QCOMPARE(gallery[0][0].toBool(), true);

    const QJsonArray parts = storedUploads(m_service).last().toArray();
    const QJsonObject img = part(parts, "img");
    QCOMPARE(img.value("filename").toString(), name);
    QCOMPARE(img.value("headers").toObject().value("content-type").toString(),
             QString("image/jpeg"));
    const QByteArray jpeg = partData(img);
    QCOMPARE(QImage::fromData(jpeg, "JPEG").size(), kSize);
    bool ran = false;
    const QMap<QString, QString> tags = exiv2Tags(jpeg, &ran);
    TAVO_NEED(ran, "the exiv2 program");
    QCOMPARE(tags.value("Exif.Image.Software"), Globals::exifSoftware());
    QVERIFY(!tags.value("Exif.Photo.DateTimeOriginal").isEmpty());
    QCOMPARE(partData(part(parts, "is_shared")), QByteArray("1"));

    // Renamed to its id, with the service's time; the record is kept.
    bool isId = false;
    const int id = manager.name(0).toInt(&isId);
    QVERIFY(isId);
    const QJsonObject stored = drawScreen(m_service, id);
    QVERIFY(stored.value("activated").toBool());
    QCOMPARE(manager.link(), stored.value("shared_url").toString());
    QVERIFY(manager.isCached(QString::number(id), 0));
    JpgExif record;
    QVERIFY(ImageDownloader::lookupUrlRecord(QString::number(id), record));
    QCOMPARE(record.software, Globals::exifSoftware());
    QVERIFY(record.dateTime.isValid());
}

void TestCacheManager::privateLinkAfterShared()
{
    // The second upload waits for the first reply; only the first is
    // activated, and the link is then the private one.
    CacheManager manager;
    manager.push(picture(1), QRect());
    QSignalSpy finished(&manager, &CacheManager::loadingFinished);
    QSignalSpy gallery(&Globals::instance(), &Globals::screenGalleryUpdate);
    manager.requestSharedLink();
    manager.requestPrivateLink();
    QVERIFY(QTest::qWaitFor([&] { return gallery.count() == 2 && finished.count() == 1; }, 10000));
    QTest::qWait(100);
    QCOMPARE(finished.count(), 1);
    const QJsonArray all = storedUploads(m_service);
    QCOMPARE(partData(part(all[all.size() - 2].toArray(), "is_shared")), QByteArray("1"));
    QCOMPARE(partData(part(all.last().toArray(), "is_shared")), QByteArray("0"));
    // The private upload: its file as the service serves it.
    QVERIFY2(manager.link().startsWith(m_service.baseUrl() + "/files/g/"),
             qPrintable(manager.link()));
    int activations = 0;
    for (const QJsonValue &request : m_service.requests())
        activations += request.toObject().value("path").toString() == "/draw-screens/activate";
    QCOMPARE(activations, 1);
}

void TestCacheManager::activationFails()
{
    QVERIFY(m_service.script(reply("/draw-screens/activate", 404,
                                   QJsonObject {{"name", "Not Found"}, {"message", "Unknown."}})));
    CacheManager manager;
    manager.push(picture(1), QRect());
    QSignalSpy finished(&manager, &CacheManager::loadingFinished);
    QSignalSpy errors(&manager, &CacheManager::shareApiError);
    manager.requestSharedLink();
    QVERIFY(errors.wait(10000));
    const int id = manager.name(0).toInt();
    QCOMPARE(errors[0][0].toString(),
             "ActivateLinkAPI error for link: "
                 + drawScreen(m_service, id).value("hash").toString());
    QCOMPARE(finished.count(), 0);
}

void TestCacheManager::uploadError()
{
    QVERIFY(m_service.script(
        reply("/draw-screens/create", 417,
              QJsonObject {{"first_errors", QJsonObject {{"img", "Too large."}}}})));
    CacheManager manager;
    manager.push(picture(1), QRect());
    const QString name = manager.name(0);
    QSignalSpy errors(&manager, &CacheManager::shareApiError);
    QSignalSpy gallery(&Globals::instance(), &Globals::screenGalleryUpdate);
    manager.requestSharedLink();
    QVERIFY(errors.wait(10000));
    QCOMPARE(errors[0][0].toString(), QString("Too large."));
    QTest::qWait(50);
    QCOMPARE(manager.name(0), name);
    QCOMPARE(gallery.count(), 0);

    // An empty list sends nothing.
    const int before = m_service.requests().size();
    CacheManager empty;
    empty.requestSharedLink();
    empty.requestPrivateLink();
    QTest::qWait(50);
    QCOMPARE(m_service.requests().size(), before);
}

void TestCacheManager::twoPushesInOneSecond()
{
    // A picture pushed while the one before it, of the same second and so
    // of the same name, is being uploaded: the reply renames the one sent.
    CacheManager manager;
    QSignalSpy gallery(&Globals::instance(), &Globals::screenGalleryUpdate);
    for (int attempt = 0; attempt < 3; ++attempt) {
        manager.clear();
        manager.addPixmapToIndex(picture(1), CacheManager::localName(QDateTime::currentDateTime()),
                                 0, JpgExif {});
        manager.requestPrivateLink();
        manager.push(picture(2), QRect());
        if (manager.name(0) == manager.name(1))
            break;
        QVERIFY(gallery.wait(10000)); // a second began in between: again
        gallery.clear();
    }
    const QString name = manager.name(0);
    QCOMPARE(manager.name(1), name);
    QVERIFY(gallery.wait(10000));
    QCOMPARE(describe(manager, 0), QString("local:2"));
    QVERIFY(manager.name(1).toInt() > 0);
    QCOMPARE(part(storedUploads(m_service).last().toArray(), "img").value("filename").toString(),
             name);
}

void TestCacheManager::batchWithFailure()
{
    QVERIFY(m_service.script(htmlReply("/draw-screens/create", 502)));
    CacheManager manager;
    manager.push(picture(1), QRect());
    manager.push(picture(2), QRect());
    manager.push(picture(3), QRect());
    QSignalSpy reload(&manager, &CacheManager::reloadWebGallery);
    QVERIFY(manager.uploadUnsent());
    QVERIFY(reload.wait(10000));
    QTest::qWait(50);
    QCOMPARE(reload.count(), 1);
    // The first upload failed: that entry keeps its local name.
    const QStringList entries = describe(manager);
    QCOMPARE(entries[0], QString("local:3"));
    QVERIFY(manager.name(1).toInt() > 0);
    QVERIFY(manager.name(2).toInt() > 0);
}

void TestCacheManager::batchSkipsPaddingAndIds()
{
    CacheManager manager;
    manager.addPixmapToIndex(picture(4), "local-name.jpg", 3, JpgExif {});
    manager.addPixmapToIndex(picture(5), "690", 0, JpgExif {});
    QSignalSpy reload(&manager, &CacheManager::reloadWebGallery);
    const int before = storedUploads(m_service).size();
    manager.uploadUnsent();
    QVERIFY(reload.wait(10000));
    const QJsonArray all = storedUploads(m_service);
    QCOMPARE(all.size(), before + 1);
    QCOMPARE(part(all.last().toArray(), "img").value("filename").toString(),
             QString("local-name.jpg"));
    QCOMPARE(partData(part(all.last().toArray(), "is_shared")), QByteArray("0"));

    // Nothing to send: no batch end.
    QSignalSpy again(&manager, &CacheManager::reloadWebGallery);
    manager.uploadUnsent();
    QTest::qWait(100);
    QCOMPARE(again.count(), 0);
}

void TestCacheManager::batchWaitsForUploadsOnTheirWay()
{
    // Opened again while the picture of the last opening is still being
    // uploaded: it goes out once, and the batch ends with its answer.
    CacheManager manager;
    manager.push(picture(1), QRect());
    QSignalSpy reload(&manager, &CacheManager::reloadWebGallery);
    const int before = storedUploads(m_service).size();
    manager.uploadUnsent();
    manager.push(picture(2), QRect());
    manager.uploadUnsent();
    QVERIFY(reload.wait(10000));
    QTest::qWait(100);
    QCOMPARE(reload.count(), 1);
    QCOMPARE(storedUploads(m_service).size(), before + 2);
    QVERIFY(manager.name(0).toInt() > 0);
    QVERIFY(manager.name(1).toInt() > 0);
}

QTEST_MAIN(TestCacheManager)
#include "tst_cachemanager.moc"
