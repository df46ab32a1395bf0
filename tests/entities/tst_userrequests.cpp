#include "api/enqueueapirequest.h"
#include "api/serviceconstants.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/requests/userapi.h"
#include "entities/requests/userforeignapi.h"
#include "entities/requests/usersbyprojectapi.h"
#include "entities/requests/usersprofileapi.h"
#include "entities/user.h"
#include "fakeservice.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace {

const QString kSeedToken = QStringLiteral("seed-token-7f3a9c2e");

using Make = std::function<BaseAPI *(QObject *parent)>;

UsersByProjectAPI *byProject(QObject *parent, int projectId)
{
    auto *api = new UsersByProjectAPI(parent);
    enqueueApiRequest(api, projectId);
    return api;
}

template<typename Api> Make single(int userId)
{
    return [userId](QObject *parent) {
        auto *api = new Api(userId, parent);
        api->enqueue();
        return api;
    };
}

QStringList queryOf(const QJsonObject &request)
{
    QStringList items;
    for (const auto &item :
         QUrlQuery(request.value("query").toString()).queryItems(QUrl::FullyDecoded))
        items.append(item.first + '=' + item.second);
    return items;
}

QList<int> idsOf(const QJsonArray &users)
{
    QList<int> ids;
    for (const QJsonValue &user : users)
        ids.append(user.toObject().value("id").toInt());
    return ids;
}

} // namespace

Q_DECLARE_METATYPE(Make)

// The four user calls: what goes on the wire and what their replies fill.
class TestUserRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QVERIFY(m_service.clearRequests()); }
    void wire_data();
    void wire();
    void singleUserReplies_data();
    void singleUserReplies();
    void usersByProject_data();
    void usersByProject();
    void notJsonKeepsResults();
    void notFoundIsContentNotFound();
    void profileRefreshesServerTime();

private:
    // Waits for the one call of api to end; true when it finished.
    bool finishes(BaseAPI *api);

    FakeService m_service;
};

void TestUserRequests::initTestCase()
{
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    QVERIFY(Service::setApiBaseUrl(m_service.baseUrl()));
    Globals::instance().options()->accessToken() = kSeedToken;
}

bool TestUserRequests::finishes(BaseAPI *api)
{
    QSignalSpy finished(api, &BaseAPI::finished);
    QSignalSpy failed(api, &BaseAPI::error);
    return QTest::qWaitFor([&] { return !finished.isEmpty() || !failed.isEmpty(); }, 10000)
        && failed.isEmpty();
}

void TestUserRequests::wire_data()
{
    QTest::addColumn<Make>("make");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("query");

    const auto projectUsers = [](int id) {
        return Make([id](QObject *parent) { return byProject(parent, id); });
    };
    QTest::newRow("UserAPI") << single<UserAPI>(102) << "/users/102" << QStringList();
    QTest::newRow("UserForeignAPI: paging, then ids")
        << single<UserForeignAPI>(42) << "/users/foreign"
        << QStringList {"per-page=1000", "page=1", "ids=42"};
    QTest::newRow("UsersByProjectAPI: all projects, no id")
        << projectUsers(-1) << "/users/by-project" << QStringList {"per-page=1000", "page=1"};
    QTest::newRow("UsersByProjectAPI: one project")
        << projectUsers(201) << "/users/by-project"
        << QStringList {"per-page=1000", "page=1", "id=201"};
    QTest::newRow("UsersProfileAPI") << Make([](QObject *parent) {
        auto *api = new UsersProfileAPI(parent);
        api->enqueue();
        return api;
    }) << "/users/profile" << QStringList();
}

void TestUserRequests::wire()
{
    QFETCH(Make, make);
    QFETCH(QString, path);
    QFETCH(QStringList, query);
    QObject parent;
    QVERIFY(finishes(make(&parent)));
    const QJsonArray requests = m_service.requests();
    QCOMPARE(requests.size(), 1);
    const QJsonObject request = requests.first().toObject();
    QCOMPARE(request.value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(request.value("path").toString(), path);
    QCOMPARE(queryOf(request), query);
    QVERIFY(FakeService::header(request, "Content-Type").isNull());
    QCOMPARE(FakeService::header(request, "Authorization"), "Bearer " + kSeedToken.toLatin1());
}

void TestUserRequests::singleUserReplies_data()
{
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<int>("userId");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("company");

    QTest::newRow("user of the company") << false << 102 << 102 << "Bob Sample" << 11;
    QTest::newRow("foreign user") << true << 901 << 901 << "Cleo Outside" << 77;
    QTest::newRow("foreign lookup of a company user") << true << 101 << 101 << "Ada Example" << 11;
    // An empty "users" list still fills the user, from an empty object.
    QTest::newRow("foreign user nobody knows") << true << 555 << -1 << QString() << -1;
}

void TestUserRequests::singleUserReplies()
{
    QFETCH(bool, foreign);
    QFETCH(int, userId);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(int, company);
    std::unique_ptr<UserAPI> api(foreign ? new UserForeignAPI(userId) : new UserAPI(userId));
    api->user().fromJson(QJsonObject {{"id", 7}, {"name", "Before"}});
    api->enqueue();
    QVERIFY(finishes(api.get()));
    QCOMPARE(api->userId(), userId);
    QCOMPARE(api->user().id(), id);
    QCOMPARE(api->user().name(), name);
    QCOMPARE(api->user().idCompany(), company);
}

void TestUserRequests::usersByProject_data()
{
    QTest::addColumn<int>("projectId");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("all projects") << -1 << QList<int> {101, 102};
    QTest::newRow("project 201") << 201 << QList<int> {101, 102};
    QTest::newRow("project 202") << 202 << QList<int> {101};
    QTest::newRow("unknown project") << 999 << QList<int>();
}

void TestUserRequests::usersByProject()
{
    QFETCH(int, projectId);
    QFETCH(QList<int>, ids);
    UsersByProjectAPI api;
    QCOMPARE(api.projectId(), -1);
    QVERIFY(api.users().isEmpty());
    enqueueApiRequest(&api, projectId);
    QCOMPARE(api.projectId(), projectId);
    QVERIFY(finishes(&api));
    QCOMPARE(idsOf(api.users()), ids);
}

void TestUserRequests::notJsonKeepsResults()
{
    // A good reply first, then one that is no JSON: the results stay and
    // the call still finishes.
    UserAPI user(102);
    UserForeignAPI foreign(901);
    UsersByProjectAPI project;
    QList<BaseAPI *> apis {&user, &foreign, &project};
    for (BaseAPI *api : apis) {
        api->enqueue();
        QVERIFY(finishes(api));
    }
    for (const char *path : {"/users/102", "/users/foreign", "/users/by-project"})
        QVERIFY(m_service.script(
            QJsonObject {{"path", path}, {"status", 200}, {"body", "<html>busy</html>"}}));
    for (BaseAPI *api : apis) {
        api->enqueue();
        QVERIFY(finishes(api));
    }
    QCOMPARE(user.user().name(), QStringLiteral("Bob Sample"));
    QCOMPARE(foreign.user().name(), QStringLiteral("Cleo Outside"));
    QCOMPARE(idsOf(project.users()), (QList<int> {101, 102}));
}

void TestUserRequests::notFoundIsContentNotFound()
{
    UserAPI api(4040);
    QSignalSpy failed(&api, &BaseAPI::error);
    api.enqueue();
    QVERIFY(failed.wait(10000));
    QCOMPARE(api.statusCode(), 404);
    QCOMPARE(api.networkError(), QNetworkReply::ContentNotFoundError);
    QCOMPARE(api.errorMessage(), QStringLiteral("User not found."));
    QCOMPARE(api.user().id(), -1);
}

void TestUserRequests::profileRefreshesServerTime()
{
    // The engine's round trip: the reply's clock sets the server time
    // difference; the profile fills the request's own user only.
    const QString ahead = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODateWithMs);
    QVERIFY(m_service.script(QJsonObject {
        {"path", "/users/profile"},
        {"json", QJsonObject {{"user", QJsonObject {{"id", 101}, {"name", "Ada Example"}}}}},
        {"headers", QJsonObject {{"Company-Current-Date", ahead}}}}));
    Options *options = Globals::instance().options();
    options->currentUser().clear();
    UsersProfileAPI api;
    api.enqueue();
    QVERIFY(finishes(&api));
    QVERIFY2(qAbs(options->serverTimeDifference() - 3600) <= 5,
             qPrintable(QString::number(options->serverTimeDifference())));
    QCOMPARE(api.user().name(), QStringLiteral("Ada Example"));
    QCOMPARE(options->currentUser().id(), -1);
}

QTEST_MAIN(TestUserRequests)
#include "tst_userrequests.moc"
