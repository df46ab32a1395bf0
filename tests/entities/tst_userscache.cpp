#include "api/serviceconstants.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "fakeservice.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

QJsonObject userJson(int id, const QString &name, int company = 11)
{
    return {{"id", id},         {"id_company", company},
            {"name", name},     {"email", name.toLower() + "@example.test"},
            {"role", "member"}, {"avatar_url", ""}};
}

QJsonObject projectUser(const QJsonValue &id, const QString &name, const QJsonValue &active)
{
    QJsonObject user {{"name", name}};
    if (!id.isUndefined())
        user.insert("id", id);
    if (!active.isUndefined())
        user.insert("is_active", active);
    return user;
}

// A scripted "users/by-project" reply.
QJsonObject usersReply(const QJsonArray &users, int status = 200)
{
    return {{"method", "GET"},
            {"path", "/users/by-project"},
            {"status", status},
            {"json", QJsonObject {{"users", users}}}};
}

} // namespace

class TestUsersCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void minusOneIsNobody();
    void firstAskCreatesAndLoads();
    void askingACachedUserLoadsItAgain();
    void idsAskedDuringCompanyLoad_data();
    void idsAskedDuringCompanyLoad();
    void failedCompanyCallEndsLoading();
    void companyUsersLoadThroughRefresh();
    void switchingCompanyForgetsCompanyData();
    void projectUsers_data();
    void projectUsers();
    void sameProjectSendsOnce();
    void failedProjectCallKeepsList();
    void ownedByTheHub();

private:
    // Paths of the user requests sent so far ("/users/7", "/users/foreign?ids=7").
    QStringList userLoads();
    bool waitForCompany() const
    {
        return QTest::qWaitFor([this] { return !cache->isCompanyLoading(); }, 10000);
    }

    FakeService service;
    std::unique_ptr<UsersCache> cache;
};

void TestUsersCache::init()
{
    QVERIFY2(service.open(), qPrintable(service.errorString()));
    QVERIFY(Service::setApiBaseUrl(service.baseUrl()));
    Globals::instance().options()->accessToken() = service.data().value("accessToken").toString();
    cache = std::make_unique<UsersCache>();
}

void TestUsersCache::cleanup()
{
    cache.reset();
}

QStringList TestUsersCache::userLoads()
{
    QStringList paths;
    for (const QJsonValue &value : service.requests()) {
        const QJsonObject request = value.toObject();
        const QString path = request.value("path").toString();
        if (path == QLatin1String("/users/by-project"))
            continue;
        const QString query = request.value("query").toString();
        const QString ids = query.section(QLatin1String("ids="), 1, 1).section('&', 0, 0);
        paths << (ids.isEmpty() ? path : path + QLatin1String("?ids=") + ids);
    }
    return paths;
}

void TestUsersCache::minusOneIsNobody()
{
    QCOMPARE(cache->user(-1), nullptr);
    cache->createUser(-1);
    QVERIFY(!cache->contains(-1));
    QTest::qWait(200);
    QCOMPARE(userLoads(), QStringList());
}

void TestUsersCache::firstAskCreatesAndLoads()
{
    QSignalSpy changed(cache.get(), &UsersCache::cacheChanged);
    QCOMPARE(cache->user(901), nullptr);
    QVERIFY(cache->contains(901));
    User *user = cache->user(901);
    QVERIFY(user);
    QCOMPARE(user->id(), 901);
    QCOMPARE(user->parent(), cache.get());
    QVERIFY(changed.wait(10000));
    QCOMPARE(changed.first().first().toInt(), 901);
    QCOMPARE(user->name(), QStringLiteral("Cleo Outside"));
    QCOMPARE(cache->user(901), user);
    // Not a user of the company: the foreign lookup, once.
    QCOMPARE(userLoads(), QStringList {"/users/foreign?ids=901"});
}

void TestUsersCache::askingACachedUserLoadsItAgain()
{
    QSignalSpy changed(cache.get(), &UsersCache::cacheChanged);
    cache->createUser(901);
    QVERIFY(changed.wait(10000));
    User *user = cache->user(901);
    cache->createUser(901);
    QVERIFY(changed.wait(10000));
    QCOMPARE(cache->user(901), user);
    QCOMPARE(userLoads(), QStringList({"/users/foreign?ids=901", "/users/foreign?ids=901"}));
}

void TestUsersCache::idsAskedDuringCompanyLoad_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QStringList>("loads");
    QTest::newRow("in the reply") << true << QStringList();
    QTest::newRow("not in the reply") << false << QStringList {"/users/foreign?ids=7"};
}

void TestUsersCache::idsAskedDuringCompanyLoad()
{
    QFETCH(bool, listed);
    QFETCH(QStringList, loads);
    QJsonArray users {userJson(101, "Ada")};
    if (listed)
        users.append(userJson(7, "Seven"));
    QJsonObject reply = usersReply(users);
    reply.insert("delayMs", 300);
    QVERIFY(service.script(reply));
    QSignalSpy changed(cache.get(), &UsersCache::cacheChanged);
    cache->setCompany(11);
    QVERIFY(cache->isCompanyLoading());
    cache->createUser(7);
    QCOMPARE(cache->user(7), nullptr); // recorded only
    QVERIFY(!cache->contains(7));
    QVERIFY(waitForCompany());
    QVERIFY(cache->contains(7));
    if (listed) {
        QCOMPARE(cache->user(7)->name(), QStringLiteral("Seven"));
        // Whoever asked for 7 hears that it is there.
        QVERIFY(changed.contains(QVariantList {7}));
    } else {
        QTRY_VERIFY(changed.contains(QVariantList {7}));
    }
    QTest::qWait(300);
    QCOMPARE(userLoads(), loads);
    QCOMPARE(cache->companyUserIds(), listed ? QList<int>({101, 7}) : QList<int>({101}));
}

void TestUsersCache::failedCompanyCallEndsLoading()
{
    QVERIFY(service.script(usersReply({}, 500)));
    cache->setCompany(11);
    cache->createUser(901);
    QVERIFY(!cache->contains(901));
    // The users asked for meanwhile are not left waiting for good.
    QVERIFY(waitForCompany());
    QVERIFY(cache->contains(901));
    QTRY_COMPARE(userLoads(), QStringList {"/users/foreign?ids=901"});
    QTRY_COMPARE(cache->user(901)->name(), QStringLiteral("Cleo Outside"));
}

void TestUsersCache::companyUsersLoadThroughRefresh()
{
    cache->setCompany(11); // the seeded users 101 and 102
    QVERIFY(waitForCompany());
    QCOMPARE(cache->companyUserIds(), QList<int>({101, 102}));
    QCOMPARE(cache->user(102)->name(), QStringLiteral("Bob Sample"));
    QCOMPARE(userLoads(), QStringList());
    QSignalSpy changed(cache.get(), &UsersCache::cacheChanged);
    cache->createUser(102);
    QVERIFY(changed.wait(10000));
    QCOMPARE(changed.first().first().toInt(), 102);
    QCOMPARE(userLoads(), QStringList {"/users/102"});
}

void TestUsersCache::switchingCompanyForgetsCompanyData()
{
    QJsonObject ada = userJson(101, "Ada");
    ada.insert("avatar_url", "");
    ada.insert("is_online", 1);
    QVERIFY(service.script(usersReply({ada, userJson(102, "Bob", 12)})));
    cache->setCompany(11);
    QVERIFY(waitForCompany());
    User *user = cache->user(101);
    QCOMPARE(user->role(), QStringLiteral("member"));

    QVERIFY(service.script(usersReply({userJson(102, "Bob", 12)})));
    cache->setCompany(12);
    QCOMPARE(user->name(), QStringLiteral("Ada"));
    QVERIFY(user->isOnline());
    QCOMPARE(user->idCompany(), -1);
    QCOMPARE(user->role(), QString());
    QCOMPARE(user->email(), QString());
    // Bob belongs to company 12: kept as he is.
    QCOMPARE(cache->user(102)->email(), QStringLiteral("bob@example.test"));
    QVERIFY(!cache->companyUserIds().contains(101));
    QVERIFY(waitForCompany());
    QCOMPARE(cache->companyUserIds(), QList<int>({102}));
    QCOMPARE(cache->user(101), user);
}

void TestUsersCache::projectUsers_data()
{
    const QJsonValue none(QJsonValue::Undefined);
    QTest::addColumn<QJsonArray>("users");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("label");
    QTest::newRow("inactive users do not count")
        << QJsonArray {projectUser(3, "Al", true), projectUser(4, "Inactive Ed", false),
                       projectUser(5, "Nine Char", true)}
        << QList<int> {3, 5} << "Nine Char";
    QTest::newRow("short names") << QJsonArray {projectUser(3, "Al", true)} << QList<int> {3}
                                 << "Watchers";
    QTest::newRow("same length as the label")
        << QJsonArray {projectUser(3, "Eight Ch", true)} << QList<int> {3} << "Eight Ch";
    QTest::newRow("later name of equal length wins")
        << QJsonArray {projectUser(3, "Ten Chars1", true), projectUser(4, "Ten Chars2", true)}
        << QList<int> {3, 4} << "Ten Chars2";
    QTest::newRow("missing id or activity")
        << QJsonArray {projectUser(none, "No Id But Long", true),
                       projectUser(6, "Activity Unknown", none), projectUser(7, "Activity One", 1),
                       projectUser(8, "Bo", true)}
        << QList<int> {8} << "Watchers";
    QTest::newRow("empty") << QJsonArray() << QList<int>() << "Watchers";
}

void TestUsersCache::projectUsers()
{
    QFETCH(QJsonArray, users);
    QFETCH(QList<int>, ids);
    QFETCH(QString, label);
    QVERIFY(service.script(usersReply(users)));
    QSignalSpy changed(cache.get(), &UsersCache::userByProjectChanged);
    QVERIFY(!cache->requestUsersByProject(201));
    QVERIFY(changed.wait(10000));
    QCOMPARE(cache->usersByProject(), ids);
    QCOMPARE(cache->longestLabel(), label);
    // The project reply makes no users.
    for (int id : ids)
        QVERIFY(!cache->contains(id));
}

void TestUsersCache::sameProjectSendsOnce()
{
    QSignalSpy changed(cache.get(), &UsersCache::userByProjectChanged);
    QVERIFY(!cache->requestUsersByProject(201));
    QVERIFY(cache->requestUsersByProject(201));
    QVERIFY(changed.wait(10000));
    // The service's own project list: both users of project 201 are active.
    QCOMPARE(cache->usersByProject(), QList<int>({101, 102}));
    QVERIFY(cache->requestUsersByProject(201));
    int calls = 0;
    for (const QJsonValue &request : service.requests()) {
        if (request.toObject().value("path").toString() == QLatin1String("/users/by-project")) {
            ++calls;
            QVERIFY(request.toObject().value("query").toString().contains("id=201"));
        }
    }
    QCOMPARE(calls, 1);
}

void TestUsersCache::failedProjectCallKeepsList()
{
    QSignalSpy changed(cache.get(), &UsersCache::userByProjectChanged);
    QVERIFY(service.script(usersReply({projectUser(3, "Long Enough Name", true)})));
    QVERIFY(!cache->requestUsersByProject(201));
    QVERIFY(changed.wait(10000));

    QVERIFY(service.script(usersReply({}, 500)));
    QVERIFY(!cache->requestUsersByProject(202));
    QTest::qWait(500);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(cache->usersByProject(), QList<int> {3});
    QCOMPARE(cache->longestLabel(), QStringLiteral("Long Enough Name"));
    // The failed project counts as asked for.
    QVERIFY(cache->requestUsersByProject(202));
}

void TestUsersCache::ownedByTheHub()
{
    UsersCache *hubCache = Globals::instance().usersCache();
    QVERIFY(hubCache);
    QCOMPARE(hubCache->parent(), &Globals::instance());
    QCOMPARE(Globals::instance().usersCache(), hubCache);
}

QTEST_MAIN(TestUsersCache)

#include "tst_userscache.moc"
