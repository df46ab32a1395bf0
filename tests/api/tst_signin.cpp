#include "api/accesstokenstore.h"
#include "api/enqueueapirequest.h"
#include "api/forgotpasswordapi.h"
#include "api/loginapi.h"
#include "entities/user.h"
#include "logcapture.h"
#include "servicecall.h"

#include <QTest>

using namespace servicecall;

namespace {

const QString kEmail = QStringLiteral("ada@example.test");
const QString kPassword = QStringLiteral("correct horse battery");

} // namespace

// Signing in and asking for a password reset.
class TestSignIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void signInStoresTokenAndUser();
    void bodyEscapes_data();
    void bodyEscapes();
    void replyHandling_data();
    void replyHandling();
    void refusedSignIn();
    void forgotPassword_data();
    void forgotPassword();

private:
    FakeService m_service;
};

void TestSignIn::initTestCase()
{
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
}

void TestSignIn::init()
{
    QVERIFY(m_service.clearRequests());
    Options *options = Globals::instance().options();
    setAccessToken(options->accessToken(), QStringLiteral("old-token"));
    options->currentUser().clear();
}

void TestSignIn::signInStoresTokenAndUser()
{
    LogCapture log;
    LoginAPI api;
    Outcome outcome(&api);
    QVERIFY(api.appInit().isEmpty());
    QVERIFY(enqueueApiRequest(&api, kEmail, kPassword));
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);

    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(request.value("path").toString(), QStringLiteral("/auth/login"));
    QCOMPARE(FakeService::header(request, "Content-Type"), QByteArray("application/json"));
    const QString body = request.value("body").toString();
    QVERIFY(body.indexOf("\"email\"") < body.indexOf("\"password\""));
    QCOMPARE(jsonBody(request), (QJsonObject {{"email", kEmail}, {"password", kPassword}}));

    Options *options = Globals::instance().options();
    QCOMPARE(options->accessToken(), kSeedToken);
    QCOMPARE(loadAccessToken(), kSeedToken);
    QCOMPARE(options->currentUser().id(), 101);
    QCOMPARE(options->currentUser().email(), kEmail);
    const QJsonObject appInit = api.appInit();
    QCOMPARE(appInit.value("companies").toArray().size(), 2);
    QCOMPARE(appInit.value("user").toObject().value("name").toString(),
             QStringLiteral("Ada Example"));

    // Neither the password nor the token reaches the log.
    QVERIFY(log.contains(QStringLiteral("LoginAPI")));
    QCOMPARE(log.count(kPassword), 0);
    QCOMPARE(log.count(kSeedToken), 0);
}

void TestSignIn::bodyEscapes_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::newRow("quotes") << "a\"b@example.test"
                            << "pa\"ss\"";
    QTest::newRow("backslashes") << "a\\b@example.test"
                                 << "C:\\secret\\";
    QTest::newRow("line breaks") << "ada@example.test\r\n"
                                 << "line\nbreak\ttab";
    QTest::newRow("control and non-ASCII") << "éva@example.test" << QString("\x01zß€\u2028");
    QTest::newRow("JSON-looking") << "x\", \"admin\": true, \"y"
                                  << "\"}{\"password\":\"";
}

void TestSignIn::bodyEscapes()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    LogCapture log;
    LoginAPI api;
    Outcome outcome(&api);
    enqueueApiRequest(&api, email, password);
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.error.count(), 1); // not the seeded account
    const QJsonObject request = lastRequest(m_service);
    QJsonParseError parsed;
    const QJsonDocument document
        = QJsonDocument::fromJson(request.value("body").toString().toUtf8(), &parsed);
    QCOMPARE(parsed.error, QJsonParseError::NoError);
    QCOMPARE(document.object(), (QJsonObject {{"email", email}, {"password", password}}));
    QCOMPARE(log.count(password), 0);
    QCOMPARE(Globals::instance().options()->accessToken(), QStringLiteral("old-token"));
}

void TestSignIn::replyHandling_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("appInitKept");
    QTest::addColumn<QString>("userName");

    const QJsonObject user {{"id", 7}, {"name", "Scripted"}};
    const QJsonObject init {{"companies", QJsonArray {QJsonObject {{"id", 3}}}}};
    QTest::newRow("complete") << reply(
        "/auth/login", 200, QJsonObject {{"token", "t-1"}, {"user", user}, {"app_init", init}})
                              << "t-1" << false << "Scripted";
    QTest::newRow("no token: an empty one is stored")
        << reply("/auth/login", 200, QJsonObject {{"user", user}}) << "" << false << "Scripted";
    QTest::newRow("array: an empty object")
        << reply("/auth/login", 200, QJsonArray {1, 2}) << "" << false << "";
    QTest::newRow("not JSON: nothing changes")
        << htmlReply("/auth/login", 200) << "seed-token-7f3a9c2e" << true << "Ada Example";
}

void TestSignIn::replyHandling()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, token);
    QFETCH(bool, appInitKept);
    QFETCH(QString, userName);
    LoginAPI api;
    Outcome outcome(&api);
    enqueueApiRequest(&api, kEmail, kPassword); // a real sign-in first
    QVERIFY(outcome.wait());
    const QJsonObject first = api.appInit();
    QVERIFY(!first.isEmpty());

    QVERIFY(m_service.script(reply));
    enqueueApiRequest(&api, kEmail, kPassword);
    QVERIFY(outcome.wait(2));
    QCOMPARE(outcome.finished.count(), 2);
    Options *options = Globals::instance().options();
    QCOMPARE(options->accessToken(), token);
    QCOMPARE(loadAccessToken(), token);
    QCOMPARE(api.appInit() == first, appInitKept);
    QCOMPARE(options->currentUser().name(), userName);
}

void TestSignIn::refusedSignIn()
{
    LoginAPI api;
    Outcome outcome(&api);
    enqueueApiRequest(&api, kEmail, QStringLiteral("wrong"));
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.error.count(), 1);
    QCOMPARE(api.statusCode(), 417);
    QCOMPARE(api.errorName(), QStringLiteral("password"));
    QCOMPARE(api.errorMessage(), QStringLiteral("Incorrect email or password."));
    QVERIFY(api.appInit().isEmpty());
    QCOMPARE(loadAccessToken(), QStringLiteral("old-token"));
}

void TestSignIn::forgotPassword_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("known");
    QTest::newRow("known address") << "bob@example.test" << true;
    QTest::newRow("unknown address") << "nobody@example.test" << false;
}

void TestSignIn::forgotPassword()
{
    QFETCH(QString, email);
    QFETCH(bool, known);
    ForgotPasswordAPI api;
    Outcome outcome(&api);
    enqueueApiRequest(&api, email);
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), known ? 1 : 0);
    QCOMPARE(outcome.error.count(), known ? 0 : 1);
    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("path").toString(), QStringLiteral("/forgot-password"));
    QCOMPARE(FakeService::header(request, "Content-Type"), QByteArray("application/json"));
    const QByteArray body = request.value("body").toString().toUtf8();
    QCOMPARE(body, QJsonDocument(QJsonObject {{"email", email}}).toJson(QJsonDocument::Indented));
    const QJsonArray resets
        = m_service.data().value("stored").toObject().value("passwordResets").toArray();
    QCOMPARE(resets.contains(email), known);
    if (!known)
        QCOMPARE(api.errorName(), QStringLiteral("email"));
}

QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
