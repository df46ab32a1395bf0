#include "api/serviceconstants.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/requests/userapi.h"
#include "entities/requests/userforeignapi.h"
#include "entities/user.h"
#include "fakeservice.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

const QString kSeedToken = QStringLiteral("seed-token-7f3a9c2e");

QJsonObject serverError(const QString &path)
{
    return {{"path", path},
            {"status", 500},
            {"json", QJsonObject {{"name", "Internal Server Error"}, {"message", "down"}}}};
}

QJsonObject userReply(const QString &path, const QJsonObject &user)
{
    return {{"path", path}, {"json", QJsonObject {{"user", user}}}};
}

QString pngBase64()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// A user fetching itself again: the single-user call, the foreign lookup
// after a not-found answer, and failures that leave the user alone.
class TestUserRefresh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QVERIFY(m_service.clearRequests()); }
    void outcome_data();
    void outcome();
    void refreshForeignAlone();
    void queuedRefreshes();
    void replacesCachedFormAndAvatar();

private:
    // Waits until the user's requests are idle and the service has seen
    // count requests; the recorded paths.
    QStringList settle(User &user, int count);

    FakeService m_service;
};

void TestUserRefresh::initTestCase()
{
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    QVERIFY(Service::setApiBaseUrl(m_service.baseUrl()));
    Globals::instance().options()->accessToken() = kSeedToken;
}

QStringList TestUserRefresh::settle(User &user, int count)
{
    const auto idle = [&user] {
        const auto requests = user.findChildren<BaseAPI *>();
        return std::none_of(requests.cbegin(), requests.cend(),
                            [](BaseAPI *api) { return api->isBusy(); });
    };
    if (!QTest::qWaitFor([&] { return m_service.requests().size() >= count && idle(); }, 10000))
        return {QStringLiteral("timed out")};
    QTest::qWait(150); // nothing more may follow
    QStringList paths;
    for (const QJsonValue &request : m_service.requests())
        paths.append(request.toObject().value("path").toString());
    return paths;
}

void TestUserRefresh::outcome_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QJsonArray>("scripts");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("name");

    QTest::newRow("found") << 102 << QJsonArray() << QStringList {"/users/102"} << "Bob Sample";
    QTest::newRow("not found: foreign lookup for the same id")
        << 901 << QJsonArray() << QStringList {"/users/901", "/users/foreign"} << "Cleo Outside";
    QTest::newRow("server error: nothing more")
        << 102 << QJsonArray {serverError("/users/102")} << QStringList {"/users/102"} << "Kept";
    QTest::newRow("foreign lookup fails too")
        << 901 << QJsonArray {serverError("/users/foreign")}
        << QStringList {"/users/901", "/users/foreign"} << "Kept";
}

void TestUserRefresh::outcome()
{
    QFETCH(int, id);
    QFETCH(QJsonArray, scripts);
    QFETCH(QStringList, paths);
    QFETCH(QString, name);
    QVERIFY(m_service.script(scripts));
    User user;
    user.fromJson(QJsonObject {{"id", id}, {"name", "Kept"}});
    user.refresh();
    QCOMPARE(settle(user, paths.size()), paths);
    QCOMPARE(user.name(), name);
    QCOMPARE(user.id(), id);
    if (paths.size() == 2) {
        const QJsonObject lookup = m_service.requests().last().toObject();
        QVERIFY(lookup.value("query").toString().endsWith(QStringLiteral("ids=%1").arg(id)));
    }
}

void TestUserRefresh::refreshForeignAlone()
{
    User user;
    user.setId(901);
    user.refreshForeign();
    QCOMPARE(settle(user, 1), QStringList {"/users/foreign"});
    QCOMPARE(user.name(), QStringLiteral("Cleo Outside"));
    // The request made on first use is kept for later refreshes.
    user.refreshForeign();
    QCOMPARE(settle(user, 2), (QStringList {"/users/foreign", "/users/foreign"}));
    QCOMPARE(user.findChildren<UserForeignAPI *>().size(), 1);
}

void TestUserRefresh::queuedRefreshes()
{
    // The second call waits for the first reply; both are copied in.
    QJsonObject first = userReply("/users/102", {{"id", 102}, {"name", "First"}});
    first.insert("delayMs", 300);
    QVERIFY(m_service.script(
        QJsonArray {first, userReply("/users/102", {{"id", 102}, {"name", "Second"}})}));
    User user;
    user.setId(102);
    user.refresh();
    user.refresh();
    auto *request = user.findChild<UserAPI *>();
    QVERIFY(request);
    QStringList seen;
    connect(request, &BaseAPI::finished, this, [&] { seen.append(user.name()); });
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 10000);
    QCOMPARE(seen, (QStringList {"First", "Second"}));
    const QJsonArray requests = m_service.requests();
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests.at(1).toObject().value("at").toDouble()
            >= requests.at(0).toObject().value("at").toDouble() + 300);
}

void TestUserRefresh::replacesCachedFormAndAvatar()
{
    // Every field of the cached form is replaced, the avatar included, and
    // updated() follows once the avatar has arrived.
    const QString avatar = m_service.baseUrl() + "/img/bob-refresh.png";
    QVERIFY(m_service.script(
        QJsonArray {userReply("/users/102",
                              {{"id", 102},
                               {"name", "Bob Sample"},
                               {"email", "bob@example.test"},
                               {"is_online", 1},
                               {"avatar_url", avatar}}),
                    QJsonObject {{"path", "/img/bob-refresh.png"}, {"bodyBase64", pngBase64()}}}));
    User user;
    user.fromVariant(QVariantMap {{"id", 102},
                                  {"name", "Old"},
                                  {"role", "owner"},
                                  {"email", "old@example.test"},
                                  {"isTimerWorking", true}});
    QSignalSpy updated(&user, &User::updated);
    user.refresh();
    QVERIFY(updated.wait(10000));
    QTRY_VERIFY(!user.avatarPixmap().isNull());
    QCOMPARE(user.name(), QStringLiteral("Bob Sample"));
    QCOMPARE(user.email(), QStringLiteral("bob@example.test"));
    QCOMPARE(user.role(), QString());
    QVERIFY(user.isOnline());
    QVERIFY(!user.isTimerWorking());
    QCOMPARE(user.avatarUrl(), avatar);
}

QTEST_MAIN(TestUserRefresh)
#include "tst_userrefresh.moc"
