#include "api/enqueueapirequest.h"
#include "api/loginapi.h"
#include "api/putsettingsapi.h"
#include "core/settings.h"
#include "core/settingswriter.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/requests/appinitapi.h"
#include "entities/user.h"
#include "servicecall.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>

using namespace servicecall;

namespace {

QJsonArray companiesWithIds(const QList<QJsonValue> &ids)
{
    QJsonArray companies;
    for (const QJsonValue &id : ids) {
        QJsonObject company {{"name", QStringLiteral("Company %1").arg(id.toInt())}};
        if (!id.isUndefined())
            company.insert("id", id);
        companies.append(company);
    }
    return companies;
}

QList<int> collectionIds()
{
    EntityCollection *companies = Globals::instance().companies();
    QList<int> ids;
    for (int row = 0; row < companies->constList().size(); ++row)
        ids.append(companies->idAt(row));
    return ids;
}

void setCollection(const QList<int> &ids)
{
    QList<QJsonValue> values(ids.cbegin(), ids.cend());
    Globals::instance().companies()->setFromJsonArray(companiesWithIds(values));
}

// The stored company projects, once the writer has written them.
QVariantMap companyProjects(const QString &group)
{
    SettingsWriter::shared().flush();
    QSettings store;
    store.beginGroup(group);
    return store.value("CompanyProjects").toMap();
}

QJsonObject startUp(const QJsonValue &companies, int userCompany,
                    const QString &email = QStringLiteral("ada@example.test"))
{
    QJsonObject object {
        {"user",
         QJsonObject {
             {"id", 101}, {"id_company", userCompany}, {"name", "Ada Example"}, {"email", email}}}};
    if (!companies.isUndefined())
        object.insert("companies", companies);
    return object;
}

} // namespace

// The start-up call and the parse of start-up data: the order of its steps,
// the company cases and the hidden projects.
class TestAppInit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startUpFromService();
    void companyCases_data();
    void companyCases();
    void companyKeptWithoutMatch();
    void userGroupIsOneGroup();
    void hiddenProjects_data();
    void hiddenProjects();
    void notJsonChangesNothing();
    void signInHandsOverItsData();
    void hubUploadsThroughTheRequest();

private:
    FakeService m_service;
};

void TestAppInit::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
}

void TestAppInit::init()
{
    // What the last test handed to the writer lands before the file goes.
    SettingsWriter::shared().flush();
    QSettings().clear();
    setCollection({});
    Globals::instance().companies()->setCurrentId(-5);
    Globals::instance().hiddenProjects() = {1, 2};
    Globals::instance().options()->currentUser().clear();
    Globals::instance().settings()->setRectangleColor(Qt::red);
}

void TestAppInit::startUpFromService()
{
    Globals &globals = Globals::instance();
    User &user = globals.options()->currentUser();
    AppInitAPI api;
    QStringList steps;
    connect(&api, &AppInitAPI::beforeReturningFinished, this, [&] {
        // The user is filled; settings, companies and hidden projects wait.
        steps << QStringLiteral("before %1 owner=%2 coder=%3 submit=%4")
                     .arg(user.name())
                     .arg(user.authItems().isOwner())
                     .arg(user.authItems().isCoder())
                     .arg(user.userSettings().submitKey());
        steps << QStringLiteral("colour %1 companies %2 hidden %3")
                     .arg(globals.settings()->rectangleColor().name())
                     .arg(globals.companies()->constList().size())
                     .arg(globals.hiddenProjects().size());
        // What receivers do to the user is undone, except its roles.
        user.setId(999);
        user.setUserSettings(UserSettings());
        user.setAuthItems(AuthItems());
    });
    connect(&api, &BaseAPI::finished, this, [&] { steps << QStringLiteral("finished"); });
    Outcome outcome(&api);
    QVERIFY(api.enqueue());
    QVERIFY(outcome.wait());
    QCOMPARE(lastRequest(m_service).value("path").toString(), QStringLiteral("/auth/init"));
    QVERIFY(queryKeys(lastRequest(m_service)).isEmpty());

    QCOMPARE(steps,
             (QStringList {"before Ada Example owner=1 coder=1 submit=ctrl_enter",
                           "colour #ff0000 companies 0 hidden 2", "finished"}));
    QCOMPARE(globals.settings()->rectangleColor(), QColor(0x1e90ff));
    QCOMPARE(globals.settings()->textSize(), 18);
    QCOMPARE(collectionIds(), (QList<int> {11, 12}));
    QCOMPARE(globals.hiddenProjects(), (QVector<qint32> {202}));
    QCOMPARE(api.company()->id(), 11);
    QCOMPARE(api.company()->uid(), QStringLiteral("acme-uid"));
    QVERIFY(!api.hasCompanyProjects()); // the collection was empty
    QCOMPARE(user.id(), 101);
    QCOMPARE(user.userSettings().submitKey(), QStringLiteral("ctrl_enter"));
    QVERIFY(!user.authItems().isOwner());
}

void TestAppInit::companyCases_data()
{
    QTest::addColumn<QList<int>>("oldIds");
    QTest::addColumn<QJsonValue>("companies");
    QTest::addColumn<QVariantMap>("storedBefore");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<int>("currentId");
    QTest::addColumn<QVariantMap>("storedAfter");
    QTest::addColumn<QList<int>>("collection");

    const auto ids = [](const QList<QJsonValue> &list) {
        return QJsonValue(companiesWithIds(list));
    };
    const QVariantMap none;
    const QVariantList empty;
    QTest::newRow("no companies member: the collection empties")
        << QList<int> {11} << QJsonValue(QJsonValue::Undefined) << none << false << -5 << none
        << QList<int>();
    QTest::newRow("first start: nothing is new")
        << QList<int>() << ids({11, 12}) << none << false << -5 << none << QList<int> {11, 12};
    QTest::newRow("company 9 joined") << QList<int> {5, 7} << ids({5, 7, 9}) << none << true << 9
                                      << QVariantMap {{"9", empty}} << QList<int> {5, 7, 9};
    QTest::newRow("company 9 joined, its stored list stays")
        << QList<int> {5, 7} << ids({5, 7, 9})
        << QVariantMap {{"9", QVariantList {201, 202}}, {"5", QVariantList {1}}} << true << 9
        << QVariantMap {{"9", QVariantList {201, 202}}, {"5", QVariantList {1}}}
        << QList<int> {5, 7, 9};
    QTest::newRow("shorter list: nothing is new although 9 is")
        << QList<int> {5, 7, 8} << ids({5, 9}) << none << false << -5 << none << QList<int> {5, 9};
    QTest::newRow("the same id twice: the second is new")
        << QList<int> {5} << ids({5, 5}) << none << true << 5 << QVariantMap {{"5", empty}}
        << QList<int> {5, 5};
    QTest::newRow("-1 is taken away once")
        << QList<int> {5} << ids({5, -1}) << none << false << -5 << none << QList<int> {5, -1};
    QTest::newRow("all new") << QList<int> {5} << ids({12, 13}) << none << true << 12
                             << QVariantMap {{"12", empty}, {"13", empty}} << QList<int> {12, 13};
}

void TestAppInit::companyCases()
{
    QFETCH(QList<int>, oldIds);
    QFETCH(QJsonValue, companies);
    QFETCH(QVariantMap, storedBefore);
    QFETCH(bool, flag);
    QFETCH(int, currentId);
    QFETCH(QVariantMap, storedAfter);
    QFETCH(QList<int>, collection);
    setCollection(oldIds);
    if (!storedBefore.isEmpty()) {
        QSettings store;
        store.setValue("ada@example.test/CompanyProjects", storedBefore);
    }
    AppInitAPI api;
    api.parseAppInit(startUp(companies, 7));
    QCOMPARE(api.hasCompanyProjects(), flag);
    QCOMPARE(Globals::instance().companies()->currentId(), currentId);
    QCOMPARE(companyProjects("ada@example.test"), storedAfter);
    QCOMPARE(collectionIds(), collection);
    QCOMPARE(api.company()->id(), collection.contains(7) ? 7 : -1);
}

void TestAppInit::companyKeptWithoutMatch()
{
    AppInitAPI api;
    const QJsonArray companies {QJsonObject {{"id", 11}, {"uid", "acme-uid"}},
                                QJsonObject {{"id", 12}, {"uid", "orbit-uid"}}};
    api.parseAppInit(startUp(companies, 12));
    QCOMPARE(api.company()->uid(), QStringLiteral("orbit-uid"));
    api.parseAppInit(startUp(QJsonArray {companies.at(0)}, 12));
    QCOMPARE(api.company()->uid(), QStringLiteral("orbit-uid"));
    api.parseAppInit(startUp(QJsonValue(QJsonValue::Undefined), 12));
    QCOMPARE(api.company()->uid(), QStringLiteral("orbit-uid"));
    QVERIFY(Globals::instance().companies()->constList().isEmpty());
}

void TestAppInit::userGroupIsOneGroup()
{
    // The address names one group: "/" and "\" make no nested groups.
    const QString email = QStringLiteral("a/b\\c@example.test");
    QCOMPARE(AppInitAPI::userGroup(email), QStringLiteral("a%2Fb%5Cc@example.test"));
    QCOMPARE(AppInitAPI::userGroup("ada@example.test"), QStringLiteral("ada@example.test"));
    setCollection({5});
    AppInitAPI api;
    api.parseAppInit(startUp(companiesWithIds({5, 6}), 5, email));
    QVERIFY(api.hasCompanyProjects());
    SettingsWriter::shared().flush();
    QSettings store;
    QCOMPARE(store.childGroups(), QStringList {AppInitAPI::userGroup(email)});
    QCOMPARE(companyProjects(AppInitAPI::userGroup(email)), (QVariantMap {{"6", QVariantList()}}));
}

void TestAppInit::hiddenProjects_data()
{
    QTest::addColumn<QJsonValue>("hidden");
    QTest::addColumn<QVector<qint32>>("ids");
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QVector<qint32>();
    QTest::newRow("empty") << QJsonValue(QJsonArray()) << QVector<qint32>();
    QTest::newRow("numbers and number texts")
        << QJsonValue(QJsonArray {202, "203", 204.0}) << QVector<qint32> {202, 203, 204};
}

void TestAppInit::hiddenProjects()
{
    QFETCH(QJsonValue, hidden);
    QFETCH(QVector<qint32>, ids);
    QJsonObject object = startUp(QJsonArray(), 11);
    if (!hidden.isUndefined())
        object.insert("hidden_projects", hidden);
    AppInitAPI api;
    api.parseAppInit(object);
    QCOMPARE(Globals::instance().hiddenProjects(), ids);
}

void TestAppInit::notJsonChangesNothing()
{
    setCollection({11});
    QVERIFY(m_service.script(htmlReply("/auth/init", 200)));
    AppInitAPI api;
    QSignalSpy before(&api, &AppInitAPI::beforeReturningFinished);
    Outcome outcome(&api);
    api.enqueue();
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);
    QCOMPARE(before.count(), 0);
    QCOMPARE(collectionIds(), QList<int> {11});
    QCOMPARE(Globals::instance().hiddenProjects(), (QVector<qint32> {1, 2}));
    QCOMPARE(Globals::instance().settings()->rectangleColor(), QColor(Qt::red));
}

void TestAppInit::signInHandsOverItsData()
{
    // After a sign-in the main window parses the reply's "app_init" itself.
    LoginAPI login;
    Outcome signedIn(&login);
    enqueueApiRequest(&login, QStringLiteral("ada@example.test"),
                      QStringLiteral("correct horse battery"));
    QVERIFY(signedIn.wait());
    QCOMPARE(signedIn.finished.count(), 1);
    m_service.clearRequests();
    AppInitAPI api;
    QSignalSpy before(&api, &AppInitAPI::beforeReturningFinished);
    api.parseAppInit(login.appInit());
    QCOMPARE(before.count(), 1);
    QVERIFY(m_service.requests().isEmpty());
    QCOMPARE(collectionIds(), (QList<int> {11, 12}));
    QCOMPARE(Globals::instance().hiddenProjects(), (QVector<qint32> {202}));
    QCOMPARE(Globals::instance().settings()->rectangleColor(), QColor(0x1e90ff));
    QCOMPARE(api.company()->name(), QStringLiteral("Acme Works"));
}

void TestAppInit::hubUploadsThroughTheRequest()
{
    Settings *s = Globals::instance().settings();
    s->setUploadEnabled(true);
    auto *api = s->findChild<PutSettingsAPI *>();
    QVERIFY(api);
    QCOMPARE(api->parent(), s);
    Outcome outcome(api);
    s->setLineWidth(7);
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);
    QCOMPARE(lastRequest(m_service).value("path").toString(),
             QStringLiteral("/settings-global/update"));
    s->setUploadEnabled(false);
    QVERIFY(!s->findChild<PutSettingsAPI *>());
}

QTEST_MAIN(TestAppInit)
#include "tst_appinit.moc"
