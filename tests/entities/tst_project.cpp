#include "api/serviceconstants.h"
#include "api/socketio.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/entitycollection.h"
#include "entities/imagedownloader.h"
#include "entities/project.h"
#include "fakeservice.h"
#include "picturefixture.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

#include <memory>

using namespace picturefixture;

namespace {

QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

const QColor kOrange(0xed, 0x87, 0x4f);

} // namespace

class TestProject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void newAndCleared();
    void strictJson_data();
    void strictJson();
    void fromJsonKeepsEventsCount();
    void mapRoundTrip();
    void fromVariantDefaults();
    void offlineLeavesTheLogo_data();
    void offlineLeavesTheLogo();
    void onlineLoadsTheLogo();
    void onlineRestoredLogoIsNotFetchedAgain();
    void placeholder_data();
    void placeholder();
    void roundLogo();
    void hubCollection();

private:
    // Registers a connected client with the hub.
    bool goOnline();
    QString serve(const QString &name, const QColor &color, int delayMs);
    int requestsFor(const QString &name);

    FakeService m_service;
    std::unique_ptr<SocketIO> m_socket;
};

void TestProject::initTestCase()
{
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
}

void TestProject::cleanup()
{
    Globals::instance().setSocketIO(nullptr);
    m_socket.reset();
}

bool TestProject::goOnline()
{
    const QString url = m_service.openSocketServer(25000, 20000);
    if (url.isEmpty() || !Service::setSocketBaseUrl(url))
        return false;
    Globals::instance().options()->accessToken() = QStringLiteral("project-test-token");
    Globals::instance().options()->setCompanyId(QStringLiteral("acme-uid"));
    m_socket = std::make_unique<SocketIO>();
    QSignalSpy connected(m_socket.get(), &SocketIO::socketConnected);
    m_socket->connect();
    if (!connected.wait(10000))
        return false;
    Globals::instance().setSocketIO(m_socket.get());
    return m_socket->isConnected();
}

QString TestProject::serve(const QString &name, const QColor &color, int delayMs)
{
    return picturefixture::serve(m_service, QStringLiteral("/logos/") + name, imageBytes(color),
                                 delayMs);
}

int TestProject::requestsFor(const QString &name)
{
    int n = 0;
    for (const QJsonValue &r : m_service.requests())
        n += r.toObject().value("path").toString() == QLatin1String("/logos/") + name ? 1 : 0;
    return n;
}

void TestProject::newAndCleared()
{
    Project project;
    QCOMPARE(project.id(), -1);
    QCOMPARE(project.position(), -1);
    QCOMPARE(project.idChannel(), -1);
    QCOMPARE(project.eventsCount(), 0);
    QVERIFY(project.logoPixmap().isNull());

    project.fromVariant(QVariantMap {{"id", 5},
                                     {"name", "Web"},
                                     {"position", 3},
                                     {"isActive", true},
                                     {"events_count", 4},
                                     {"logoPixamp", filled(Qt::blue)}});
    project.clear();
    QCOMPARE(project.id(), -1);
    QCOMPARE(project.name(), QString());
    QCOMPARE(project.position(), -1);
    QVERIFY(!project.isActive());
    QCOMPARE(project.eventsCount(), 0);
    // The picture outlives clear().
    QCOMPARE(project.logoPixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
}

void TestProject::strictJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("key"); // of the cached map
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("id") << QByteArray(R"({"id": 201})") << "id" << QVariant(201);
    QTest::newRow("id text") << QByteArray(R"({"id": "201"})") << "id" << QVariant(-1);
    QTest::newRow("position") << QByteArray(R"({"position": 2})") << "position" << QVariant(2);
    QTest::newRow("position missing") << QByteArray("{}") << "position" << QVariant(-1);
    QTest::newRow("position fraction")
        << QByteArray(R"({"position": 2.5})") << "position" << QVariant(-1);
    QTest::newRow("id_channel") << QByteArray(R"({"id_channel": 9})") << "idChannel" << QVariant(9);
    QTest::newRow("id_channel null")
        << QByteArray(R"({"id_channel": null})") << "idChannel" << QVariant(-1);
    QTest::newRow("is_active") << QByteArray(R"({"is_active": true})") << "isActive"
                               << QVariant(true);
    QTest::newRow("is_active 1") << QByteArray(R"({"is_active": 1})") << "isActive"
                                 << QVariant(false);
    QTest::newRow("is_owner_watcher")
        << QByteArray(R"({"is_owner_watcher": true})") << "isOwnerWatcher" << QVariant(true);
    QTest::newRow("name") << QByteArray(R"({"name": "website"})") << "name"
                          << QVariant("website"); // kept as sent
    QTest::newRow("name number") << QByteArray(R"({"name": 5})") << "name" << QVariant("");
    QTest::newRow("uid") << QByteArray(R"({"uid": "p-1"})") << "uid" << QVariant("p-1");
    QTest::newRow("logo_url") << QByteArray(R"({"logo_url": "https://x.test/l.png"})") << "logoUrl"
                              << QVariant("https://x.test/l.png");
}

void TestProject::strictJson()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    Project project;
    project.fromJson(parse(json));
    QCOMPARE(project.toVariant().toMap().value(key), expected);
}

void TestProject::fromJsonKeepsEventsCount()
{
    Project project;
    project.setEventsCount(7);
    project.fromJson(parse(R"({"id": 1, "name": "A", "events_count": 3})"));
    QCOMPARE(project.eventsCount(), 7);
}

void TestProject::mapRoundTrip()
{
    Project source;
    source.fromJson(parse(R"({"id": 201, "name": "Website", "uid": "p-201",
        "logo_url": "https://example.test/project-roundtrip.png", "position": 4,
        "is_active": true, "is_owner_watcher": true, "id_channel": 12})"));
    source.setEventsCount(6);
    QVariantMap map = source.toVariant().toMap();
    QCOMPARE(map.keys(),
             (QStringList {"events_count", "id", "idChannel", "isActive", "isOwnerWatcher",
                           "logoPixamp", "logoUrl", "name", "position", "uid"}));
    QCOMPARE(map.value("logoPixamp").userType(), int(QMetaType::QPixmap));
    map.insert("logoPixamp", filled(Qt::darkGreen));

    Project copy;
    QSignalSpy updated(&copy, &EntityBase::dataUpdated);
    copy.fromVariant(map);
    QCOMPARE(updated.count(), 0); // offline: nothing loaded
    const QVariantMap back = copy.toVariant().toMap();
    for (const QString &key : map.keys()) {
        if (key != QLatin1String("logoPixamp"))
            QCOMPARE(back.value(key), map.value(key));
    }
    QCOMPARE(copy.eventsCount(), 6);
    QCOMPARE(copy.logoPixmap().toImage().pixelColor(0, 0), QColor(Qt::darkGreen));
    QPixmap cached;
    QVERIFY(ImageDownloader::findPixmap(source.logoUrl(), cached));
    QCOMPARE(cached.toImage().pixelColor(0, 0), QColor(Qt::darkGreen));
}

void TestProject::fromVariantDefaults()
{
    Project project;
    project.fromJson(parse(R"({"id": 3, "position": 5, "name": "Kept?"})"));
    project.fromVariant(QVariantMap {{"name", "B"}});
    // Missing keys read as 0, empty and false, not as the JSON defaults.
    QCOMPARE(project.id(), 0);
    QCOMPARE(project.position(), 0);
    QCOMPARE(project.idChannel(), 0);
    QCOMPARE(project.name(), QStringLiteral("B"));
    QVERIFY(project.logoPixmap().isNull());
    // An invalid variant changes nothing.
    project.fromVariant(QVariant());
    QCOMPARE(project.name(), QStringLiteral("B"));
}

void TestProject::offlineLeavesTheLogo_data()
{
    QTest::addColumn<bool>("registerClient"); // a client that is not connected
    QTest::newRow("no client") << false;
    QTest::newRow("client not connected") << true;
}

void TestProject::offlineLeavesTheLogo()
{
    QFETCH(bool, registerClient);
    if (registerClient) {
        m_socket = std::make_unique<SocketIO>();
        Globals::instance().setSocketIO(m_socket.get());
    }
    const QString url = serve("offline.png", Qt::red, 0);
    Project project;
    project.fromVariant(QVariantMap {{"logoPixamp", filled(Qt::blue)}});
    QSignalSpy updated(&project, &EntityBase::dataUpdated);
    project.fromJson(QJsonObject {{"id", 1}, {"logo_url", url}});
    project.fromJson(QJsonObject {{"id", 1}, {"logo_url", ""}});
    QTest::qWait(100);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(project.logoPixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(requestsFor("offline.png"), 0);
}

void TestProject::onlineLoadsTheLogo()
{
    QVERIFY(goOnline());
    const QString url = serve("online.png", Qt::yellow, 100);
    auto *project = new Project;
    QSignalSpy updated(project, &EntityBase::dataUpdated);
    project->fromJson(QJsonObject {{"id", 1}, {"name", "Web"}, {"logo_url", url}});
    QVERIFY(project->logoPixmap().isNull());
    QCOMPARE(updated.count(), 0);
    QTRY_COMPARE(updated.count(), 1);
    QCOMPARE(project->logoPixmap().toImage().pixelColor(0, 0), QColor(Qt::yellow));

    // An address that is not http or https counts as none: no picture (the
    // placeholder), announced at once; not even the shared cache is asked.
    const QString local = QStringLiteral("file:///etc/hostname");
    ImageDownloader::insertPixmap(local, filled(Qt::red));
    project->fromJson(QJsonObject {{"id", 1}, {"logo_url", local}});
    QCOMPARE(project->logoUrl(), local);
    QVERIFY(project->logoPixmap().isNull());
    QCOMPARE(updated.count(), 2);
    QCOMPARE(project->logo(QSize(40, 40), false).toImage().pixelColor(8, 20), kOrange);

    // An empty address: no picture, announced at once.
    project->fromJson(QJsonObject {{"id", 1}, {"logo_url", ""}});
    QVERIFY(project->logoPixmap().isNull());
    QCOMPARE(updated.count(), 3);

    // A project deleted before its picture arrives takes nothing.
    const QString late = serve("late.png", Qt::cyan, 300);
    project->fromJson(QJsonObject {{"id", 1}, {"logo_url", late}});
    delete project;
    QPixmap arrived;
    QTRY_VERIFY(ImageDownloader::findPixmap(late, arrived));
}

void TestProject::onlineRestoredLogoIsNotFetchedAgain()
{
    QVERIFY(goOnline());
    const QString url = serve("restored.png", Qt::red, 0);
    Project project;
    project.fromVariant(
        QVariantMap {{"id", 2}, {"logoUrl", url}, {"logoPixamp", filled(Qt::darkBlue)}});
    QTest::qWait(100);
    QCOMPARE(project.logoPixmap().toImage().pixelColor(0, 0), QColor(Qt::darkBlue));
    QCOMPARE(requestsFor("restored.png"), 0);
}

void TestProject::placeholder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("whiteDisc");
    QTest::newRow("plain") << QStringLiteral("web-site builder") << false;
    QTest::newRow("white disc") << QStringLiteral("  alpha  ") << true;
    QTest::newRow("no name") << QString() << false;
}

void TestProject::placeholder()
{
    QFETCH(QString, name);
    QFETCH(bool, whiteDisc);
    Project project;
    project.fromJson(QJsonObject {{"name", name}});
    const QImage image = project.logo(QSize(200, 200), whiteDisc).toImage();
    QCOMPARE(image.size(), QSize(200, 200));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0); // outside the disc
    // Left of the letters: the disc colour; at the rim, white only on a
    // white disc (the coloured disc then covers 95 %).
    QCOMPARE(image.pixelColor(20, 100), kOrange);
    QCOMPARE(image.pixelColor(2, 100), whiteDisc ? QColor(Qt::white) : kOrange);
    // The same call paints once: the shared cache returns the same picture.
    QCOMPARE(project.logo(QSize(40, 40), whiteDisc).cacheKey(),
             project.logo(QSize(40, 40), whiteDisc).cacheKey());
}

void TestProject::roundLogo()
{
    Project project;
    project.fromVariant(QVariantMap {{"name", "Web"}, {"logoPixamp", filled(Qt::darkGreen)}});
    const QImage image = project.logo(QSize(40, 40), false).toImage();
    QCOMPARE(image.size(), QSize(40, 40));
    QCOMPARE(image.pixelColor(20, 20), QColor(Qt::darkGreen));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

void TestProject::hubCollection()
{
    EntityCollection *projects = Globals::instance().projects();
    QSignalSpy row(projects, &EntityCollection::entityUpdated);
    projects->setFromJsonArray(QJsonDocument::fromJson(R"([{"id": 201, "name": "Website"},
        {"id": 202, "name": "Mobile app"}])")
                                   .array());
    QCOMPARE(Globals::instance().projectById(202)->name(), QStringLiteral("Mobile app"));
    // Row 0 is the "All projects" entry.
    QCOMPARE(Globals::instance().projectAt(0)->id(), -1);
    QCOMPARE(Globals::instance().projectAt(1)->id(), 201);
    QVERIFY(!Globals::instance().projectById(999));
    QVERIFY(!Globals::instance().projectAt(3));
    // A project's change is its row's change.
    emit Globals::instance().projectAt(2)->dataUpdated();
    QCOMPARE(row.count(), 1);
    QCOMPARE(row.at(0).at(0).toInt(), 2);
    projects->reset();
}

QTEST_MAIN(TestProject)
#include "tst_project.moc"
