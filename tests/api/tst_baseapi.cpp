#include "testrequests.h"

#include "api/enqueueapirequest.h"
#include "api/lowdelaysockets.h"
#include "api/serviceconstants.h"
#include "core/globals.h"
#include "core/options.h"
#include "fakeservice.h"
#include "logcapture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QVersionNumber>

#include <memory>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// The signals of one request object.
struct Outcome
{
    explicit Outcome(BaseAPI *api)
        : finished(api, &BaseAPI::finished)
        , error(api, &BaseAPI::error)
        , auth(api, &BaseAPI::authenticationError)
        , ssl(api, &BaseAPI::sslError)
    { }
    int ends() const { return finished.count() + error.count() + auth.count(); }
    bool wait(int ms = 10000)
    {
        return QTest::qWaitFor([this] { return ends() > 0; }, ms);
    }
    QSignalSpy finished, error, auth, ssl;
};

QJsonObject scriptFrom(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Signs out the way the main window does: queued on the hub's signal, by
// deleting the request that reported the 401.
class SignOutListener : public QObject
{
    Q_OBJECT

public:
    SignOutListener()
    {
        connect(&Globals::instance(), &Globals::authenticationError, this,
                &SignOutListener::onLogout, Qt::QueuedConnection);
    }
    BaseAPI *victim = nullptr;
    int logouts = 0;

public slots:
    void onLogout()
    {
        ++logouts;
        delete victim;
        victim = nullptr;
    }
};

} // namespace

class TestBaseApi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void headersInOrder_data();
    void headersInOrder();
    void versionHeader_data();
    void versionHeader();
    void errorTable_data();
    void errorTable();
    void timeoutWithoutProgressOnly();
    void companyHeaders_data();
    void companyHeaders();
    void resendFromErrorHandler();
    void signOutIsQueued();
    void abort();
    void bodiesWithPasswordsAreNotLogged_data();
    void bodiesWithPasswordsAreNotLogged();
    void burstSharesOneLowDelayConnection();

private:
    FakeService m_service;
    Options *m_options = nullptr;
};

void TestBaseApi::initTestCase()
{
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    QVERIFY(Service::setApiBaseUrl(m_service.baseUrl()));
    m_options = Globals::instance().options();
}

void TestBaseApi::init()
{
    m_options->accessToken() = QStringLiteral("tok-123");
    m_options->setCompanyId(QStringLiteral("acme-uid"));
    QVERIFY(m_service.clearRequests());
}

void TestBaseApi::headersInOrder_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("company");
    QTest::newRow("signed in") << "tok-123"
                               << "acme-uid";
    QTest::newRow("no token, no company") << ""
                                          << "";
}

void TestBaseApi::headersInOrder()
{
    QFETCH(QString, token);
    QFETCH(QString, company);
    m_options->accessToken() = token;
    m_options->setCompanyId(company);
    LogCapture log;
    TestPost api(QStringLiteral("test/echo"));
    api.payload = "{}";
    Outcome outcome(&api);
    QVERIFY(api.enqueue());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);

    const QJsonObject sent = m_service.requests().last().toObject();
    QList<QByteArray> ours;
    const QList<QByteArray> expected {
        "Content-Type",        "Client-Device",           "Client-Company", "Authorization",
        "Timetracker-App-Ver", "Timetracker-App-Sem-Ver", "Timetracker-Os"};
    for (const QByteArray &name : FakeService::headerNames(sent)) {
        if (expected.contains(name))
            ours.append(name);
    }
    QList<QByteArray> wanted = expected;
    if (company.isEmpty())
        wanted.removeAll("Client-Company");
    QCOMPARE(ours, wanted);
    QCOMPARE(FakeService::header(sent, "Client-Device"), QByteArray("timetracker"));
    // HTTP drops the trailing blank of "Bearer " without a token.
    QCOMPARE(FakeService::header(sent, "Authorization"), ("Bearer " + token.toLatin1()).trimmed());
    QCOMPARE(FakeService::header(sent, "Timetracker-App-Ver"), QByteArray("1469"));
    QCOMPARE(FakeService::header(sent, "Timetracker-App-Sem-Ver"), QByteArray("0.1.469"));
    QCOMPARE(FakeService::header(sent, "Timetracker-Os"), QByteArray("linux"));
    if (!company.isEmpty())
        QCOMPARE(FakeService::header(sent, "Client-Company"), company.toUtf8());

    // The header log shows the content type and our own headers but never
    // the credentials, and stops before the version headers.
    QVERIFY(log.contains(QStringLiteral("Content-Type application/json")));
    QVERIFY(log.contains(QStringLiteral("Client-Device timetracker")));
    QCOMPARE(log.contains(QStringLiteral("Client-Company")), !company.isEmpty());
    QVERIFY(!log.contains(QStringLiteral("Authorization")));
    QVERIFY(!log.contains(QStringLiteral("Timetracker-")));
    if (!token.isEmpty())
        QVERIFY(!log.contains(token));
}

void TestBaseApi::versionHeader_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("value");
    QTest::newRow("this release") << "0.1.469"
                                  << "1469";
    QTest::newRow("seven digits") << "2.5.1"
                                  << "2.005e+06";
    QTest::newRow("major only") << "3"
                                << "3e+06";
    QTest::newRow("zero") << "0.0.0"
                          << "0";
}

void TestBaseApi::versionHeader()
{
    QFETCH(QString, version);
    QFETCH(QString, value);
    QCOMPARE(BaseAPI::versionHeaderValue(QVersionNumber::fromString(version)), value);
}

void TestBaseApi::errorTable_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("where"); // "", "untrusted" or "refused"
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("networkError");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("isNetworkError");

    using E = QNetworkReply::NetworkError;
    const QString html = QStringLiteral("<html><body>Bad gateway</body></html>");
    QTest::newRow("401") << QByteArray(
        R"({"status":401,"json":{"name":"Unauthorized","message":"Token expired"}})")
                         << "" << 401 << int(E::AuthenticationRequiredError) << "Unauthorized"
                         << "Token expired" << 0 << "auth" << false;
    QTest::newRow("400 json") << QByteArray(
        R"({"status":400,"json":{"name":"Bad","message":"No task","code":7}})")
                              << "" << 400 << int(E::ProtocolInvalidOperationError) << "Bad"
                              << "No task" << 7 << "error" << false;
    QTest::newRow("400 html") << QByteArray(R"({"status":400,"body":"<p>oops</p>"})") << "" << 400
                              << int(E::ProtocolInvalidOperationError) << ""
                              << "" << 0 << "error" << false;
    QTest::newRow("404 json") << QByteArray(
        R"({"status":404,"json":{"name":"Not Found","message":"gone"}})")
                              << "" << 404 << int(E::ContentNotFoundError) << "Not Found"
                              << "gone" << 0 << "error" << false;
    QTest::newRow("417 first_errors") << QByteArray(
        R"({"status":417,"json":{"first_errors":{"email":"Email is taken","name":"x"}}})")
                                      << "" << 417 << int(E::UnknownContentError) << "email"
                                      << "Email is taken" << 0 << "error" << false;
    QTest::newRow("417 empty") << QByteArray(R"({"status":417,"json":{"first_errors":{}}})") << ""
                               << 417 << int(E::UnknownContentError) << ""
                               << "" << 0 << "error" << false;
    QTest::newRow("500 json") << QByteArray(
        R"({"status":500,"json":{"name":"Oops","message":"db","code":3}})")
                              << "" << 500 << int(E::InternalServerError) << "Oops"
                              << "db" << 3 << "error" << true;
    QTest::newRow("502 html") << QByteArray(R"({"status":502,"body":")" + html.toUtf8() + "\"}")
                              << "" << 502 << int(E::UnknownServerError)
                              << "Can't parse error data JSON" << html << 0 << "error" << true;
    QTest::newRow("503 json") << QByteArray(R"({"status":503,"json":{}})") << "" << 503
                              << int(E::ServiceUnavailableError) << ""
                              << "" << 0 << "error" << true;
    QTest::newRow("dropped") << QByteArray(R"({"drop":true})") << "" << -2
                             << int(E::RemoteHostClosedError) << ""
                             << "*" << 0 << "error" << true;
    QTest::newRow("refused") << QByteArray() << "refused" << -2 << int(E::ConnectionRefusedError)
                             << ""
                             << "*" << 0 << "error" << true;
    QTest::newRow("tls failure") << QByteArray() << "untrusted" << -2
                                 << int(E::SslHandshakeFailedError) << ""
                                 << "*" << 0 << "error" << false;
}

void TestBaseApi::errorTable()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, where);
    QFETCH(int, status);
    QFETCH(int, networkError);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(int, code);
    QFETCH(QString, signal);
    QFETCH(bool, isNetworkError);

    const QString path = QStringLiteral("test/error-%1")
                             .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    QString base = m_service.baseUrl();
    if (where == QLatin1String("untrusted")) {
        base = m_service.untrustedUrl();
    } else if (where == QLatin1String("refused")) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        base = QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort());
    } else {
        // A path of its own, answered every time: the client retries a GET
        // whose kept-alive connection was dropped.
        QJsonObject entry = scriptFrom(script);
        entry.insert("path", QLatin1Char('/') + path);
        entry.insert("times", 0);
        QVERIFY(m_service.script(entry));
    }
    QVERIFY(Service::setApiBaseUrl(base));
    TestGet api(path);
    Outcome outcome(&api);
    api.enqueue();
    const bool ended = outcome.wait();
    QVERIFY(Service::setApiBaseUrl(m_service.baseUrl()));
    QVERIFY(ended);
    QTest::qWait(50); // a late finished() would show up here

    QCOMPARE(api.statusCode(), status);
    QCOMPARE(int(api.networkError()), networkError);
    QCOMPARE(api.errorName(), name);
    if (message == QLatin1String("*"))
        QVERIFY(!api.errorMessage().isEmpty()); // the reply's error text
    else
        QCOMPARE(api.errorMessage(), message);
    QCOMPARE(api.errorCode(), code);
    QCOMPARE(outcome.finished.count(), 0);
    QCOMPARE(outcome.error.count(), signal == QLatin1String("error") ? 1 : 0);
    QCOMPARE(outcome.auth.count(), signal == QLatin1String("auth") ? 1 : 0);
    QCOMPARE(outcome.ssl.count(), where == QLatin1String("untrusted") ? 1 : 0);
    QCOMPARE(api.isNetworkError(), isNetworkError);
    QVERIFY(!api.isBusy());
}

void TestBaseApi::timeoutWithoutProgressOnly()
{
    QCOMPARE(TestGet(QStringLiteral("test/items")).timeoutMs(), 8000); // as the program sends

    // One request gets no reply at all; the other drips its body, one piece
    // every 100 ms for longer than the time-out. Only the first one times out.
    constexpr int timeoutMs = 600;
    QVERIFY(m_service.script(scriptFrom(R"({"path":"/test/stall","delayMs":30000})")));
    QVERIFY(m_service.script(scriptFrom(
        R"({"path":"/test/drip","body":"0123456789abcdefghijklmnopqrstuv","drip":{"chunks":8,"intervalMs":100}})")));
    TestGet stalled(QStringLiteral("test/stall"));
    TestGet dripping(QStringLiteral("test/drip"));
    stalled.setTimeoutMs(timeoutMs);
    dripping.setTimeoutMs(timeoutMs);
    Outcome stalledOutcome(&stalled);
    Outcome drippingOutcome(&dripping);
    QSignalSpy progress(&dripping, &BaseAPI::downloadProgress);
    QElapsedTimer clock;
    clock.start();
    stalled.enqueue();
    dripping.enqueue();

    QVERIFY(stalledOutcome.wait());
    QVERIFY(clock.elapsed() >= timeoutMs);
    QVERIFY(drippingOutcome.wait());

    QCOMPARE(stalledOutcome.error.count(), 1);
    QCOMPARE(stalled.networkError(), QNetworkReply::OperationCanceledError);
    QCOMPARE(stalled.statusCode(), -2);
    QVERIFY(stalled.isNetworkError());

    QVERIFY(clock.elapsed() >= 7 * 100);
    QCOMPARE(drippingOutcome.error.count(), 0);
    QCOMPARE(drippingOutcome.finished.count(), 1);
    QCOMPARE(dripping.replyBody, QByteArray("0123456789abcdefghijklmnopqrstuv"));
    QVERIFY(progress.count() >= 5);
}

void TestBaseApi::companyHeaders_data()
{
    QTest::addColumn<QString>("headers"); // JSON object of reply headers
    QTest::addColumn<int>("difference");
    QTest::addColumn<bool>("updateSignal");
    const QString ahead = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate);
    QTest::newRow("clock ahead, stamp")
        << QStringLiteral(R"({"Company-Current-Date":"%1","Company-Updated":"%2"})")
               .arg(ahead)
               .arg(QDateTime::currentSecsSinceEpoch() * 1000)
        << 3600 << true;
    QTest::newRow("no date, stamp 0") << R"({"Company-Updated":"0"})" << 0 << false;
    QTest::newRow("unreadable date") << R"({"Company-Current-Date":"yesterday"})" << 0 << false;
}

void TestBaseApi::companyHeaders()
{
    QFETCH(QString, headers);
    QFETCH(int, difference);
    QFETCH(bool, updateSignal);
    m_options->setServerTimeDifference(-99);
    QJsonObject entry = scriptFrom(R"({"path":"/test/items","json":[]})");
    entry.insert(QStringLiteral("headers"), QJsonDocument::fromJson(headers.toUtf8()).object());
    QVERIFY(m_service.script(entry));
    QSignalSpy updated(m_options, &Options::companyHasToBeUpdated);
    LogCapture log;
    TestGet api(QStringLiteral("test/items"));
    Outcome outcome(&api);
    QStringList order;
    connect(&api, &BaseAPI::finished, this, [&] {
        order = api.steps;
        order.append(log.contains(QStringLiteral("TestGet Finished")) ? "logged" : "not logged");
    });
    api.enqueue();
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);
    QCOMPARE(api.statusCode(), -1);
    QCOMPARE(order, (QStringList {"readHeaders", "parse", "logged"}));
    QVERIFY(qAbs(m_options->serverTimeDifference() - difference) <= 2);
    QCOMPARE(updated.count(), updateSignal ? 1 : 0);
}

void TestBaseApi::resendFromErrorHandler()
{
    // The handler of error() sends again at once; the failed reply finishing
    // afterwards must neither end nor report the new request.
    QVERIFY(m_service.script(scriptFrom(R"({"path":"/test/items","status":500,"json":{}})")));
    QVERIFY(
        m_service.script(scriptFrom(R"({"path":"/test/items","json":["again"],"delayMs":200})")));
    TestGet api(QStringLiteral("test/items"));
    Outcome outcome(&api);
    int resent = 0;
    connect(&api, &BaseAPI::error, this, [&] {
        if (resent++ == 0)
            QVERIFY(api.enqueue());
    });
    api.enqueue();
    QTRY_COMPARE(outcome.finished.count(), 1);
    QTest::qWait(300);
    QCOMPARE(outcome.error.count(), 1);
    QCOMPARE(outcome.finished.count(), 1);
    QCOMPARE(api.replyBody, QByteArray(R"(["again"])"));
    QCOMPARE(api.statusCode(), -1);
    QVERIFY(!api.isBusy());
}

void TestBaseApi::signOutIsQueued()
{
    // The sign-out deletes request objects; it runs after the 401 handling
    // has returned, never inside it. Requests made before anyone listens
    // reach the hub too.
    auto *api = new TestGet(QStringLiteral("test/private"));
    SignOutListener window;
    window.victim = api;
    m_options->accessToken() = QStringLiteral("wrong");
    int logoutsDuringSignal = -1;
    connect(api, &BaseAPI::authenticationError, this,
            [&] { logoutsDuringSignal = window.logouts; });
    api->enqueue();
    QTRY_COMPARE(window.logouts, 1);
    QCOMPARE(logoutsDuringSignal, 0);
    QVERIFY(!window.victim);
    QTest::qWait(50);
    QCOMPARE(window.logouts, 1);
}

void TestBaseApi::abort()
{
    TestGet api(QStringLiteral("test/items"));
    QSignalSpy error(&api, &BaseAPI::error);
    api.abort(); // nothing in flight: nothing happens
    QCOMPARE(error.count(), 0);
    QVERIFY(!api.isBusy());

    QVERIFY(m_service.script(scriptFrom(R"({"path":"/test/items","delayMs":5000})")));
    api.enqueue();
    QVERIFY(!enqueueApiRequest(&api, QStringLiteral("queued")));
    api.abort();
    QCOMPARE(error.count(), 1);
    QCOMPARE(api.networkError(), QNetworkReply::OperationCanceledError);
    // The queued call went out when the aborted reply finished.
    QVERIFY(api.isBusy());
    QSignalSpy finished(&api, &BaseAPI::finished);
    QVERIFY(finished.wait(10000));
}

void TestBaseApi::bodiesWithPasswordsAreNotLogged_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("bodyLogged");
    const QByteArray secret = "{\n    \"email\": \"a@b.c\",\n    \"password\": \"s3cret\"\n}\n";
    const QByteArray changed = "{\n    \"new_password\": \"s3cret\"\n}\n";
    const QByteArray plain = "{\n    \"name\": \"visible\"\n}\n";
    for (const char *verb : {"POST", "PUT", "DELETE"}) {
        QTest::addRow("%s password", verb) << verb << secret << false;
        QTest::addRow("%s new_password", verb) << verb << changed << false;
        // DELETE logs its address only.
        QTest::addRow("%s plain", verb) << verb << plain << (verb != QByteArray("DELETE"));
    }
}

void TestBaseApi::bodiesWithPasswordsAreNotLogged()
{
    QFETCH(QString, verb);
    QFETCH(QByteArray, payload);
    QFETCH(bool, bodyLogged);
    std::unique_ptr<BaseAPI> api;
    if (verb == QLatin1String("POST")) {
        auto *post = new TestPost(QStringLiteral("test/echo"));
        post->payload = payload;
        api.reset(post);
    } else if (verb == QLatin1String("PUT")) {
        auto *put = new TestPut(QStringLiteral("test/echo"));
        put->payload = payload;
        api.reset(put);
    } else {
        auto *del = new TestDelete(QStringLiteral("test/echo"));
        del->payload = payload;
        api.reset(del);
    }
    LogCapture log;
    Outcome outcome(api.get());
    api->enqueue();
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);
    QVERIFY(log.contains(QStringLiteral("/test/echo")));
    QVERIFY(!log.contains(QStringLiteral("s3cret")));
    QCOMPARE(log.contains(QStringLiteral("visible")), bodyLogged);
    // The service got the body all the same.
    QCOMPARE(m_service.requests().last().toObject().value("body").toString().toUtf8(), payload);
}

void TestBaseApi::burstSharesOneLowDelayConnection()
{
    // Request after request on one kept-alive connection, none of them
    // waiting for the server's delayed acknowledgement of the last: the
    // connection has Nagle's algorithm off.
    const qint64 from = m_service.requests().size();
    TestPost api(QStringLiteral("test/echo"));
    api.payload = R"({"minute": 1})";
    for (int i = 0; i < 20; ++i) {
        Outcome outcome(&api);
        QVERIFY(api.enqueue());
        QVERIFY(outcome.wait());
        QCOMPARE(outcome.finished.count(), 1);
    }
    // The control calls of the fake service close their connections when
    // they return: what is open to the service now is the requests'.
    const QList<int> sockets = tcpSocketsTo(quint16(QUrl(m_service.baseUrl()).port()));
    QVERIFY(!sockets.isEmpty());
    for (const int fd : sockets) {
        int noDelay = 0;
        socklen_t length = sizeof noDelay;
        QCOMPARE(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
        QCOMPARE(noDelay, 1);
    }
    QSet<int> connections;
    const QJsonArray seen = m_service.requests();
    for (qint64 i = from; i < seen.size(); ++i)
        connections << seen.at(int(i)).toObject().value("connection").toInt();
    QCOMPARE(connections.size(), 1);
}

QTEST_MAIN(TestBaseApi)
#include "tst_baseapi.moc"
