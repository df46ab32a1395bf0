#include "api/serviceconstants.h"
#include "api/socketio.h"
#include "core/globals.h"
#include "core/options.h"
#include "fakeservice.h"
#include "logcapture.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

namespace {

const QString kToken = QStringLiteral("seed-token-7f3a9c2e");
// Short intervals keep the heartbeat tests quick.
constexpr int kPingInterval = 300;
constexpr int kPingTimeout = 600;

Options &options()
{
    return *Globals::instance().options();
}

// Every signal of the client, as "name(arguments)" texts in order.
class SignalLog : public QObject
{
public:
    explicit SignalLog(SocketIO *socket)
    {
        const auto add = [this](const QString &text) {
            entries.append(text);
        };
        connect(socket, &SocketIO::instantScreenRequested, this,
                [add] { add(QStringLiteral("instantScreenRequested()")); });
        connect(socket, &SocketIO::dashboardEvent, this,
                [add] { add(QStringLiteral("dashboardEvent()")); });
        connect(socket, &SocketIO::dashboardEventRead, this,
                [add] { add(QStringLiteral("dashboardEventRead()")); });
        connect(socket, &SocketIO::projectChanged, this,
                [add] { add(QStringLiteral("projectChanged()")); });
        connect(socket, &SocketIO::userActivated, this,
                [add] { add(QStringLiteral("userActivated()")); });
        connect(socket, &SocketIO::newIssueCommentRequested, this,
                [add](int64_t comment, int64_t issue, bool end) {
                    add(QStringLiteral("newIssueCommentRequested(%1,%2,%3)")
                            .arg(comment)
                            .arg(issue)
                            .arg(end));
                });
        connect(socket, &SocketIO::typingComment, this, [add](int64_t issue, const QString &name) {
            add(QStringLiteral("typingComment(%1,%2)").arg(issue).arg(name));
        });
        connect(socket, &SocketIO::userChangeOnline, this,
                [add](int64_t user, bool online, bool timer, const QString &activity) {
                    add(QStringLiteral("userChangeOnline(%1,%2,%3,%4)")
                            .arg(user)
                            .arg(online)
                            .arg(timer)
                            .arg(activity));
                });
    }
    QStringList entries;
};

QJsonValue json(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

} // namespace

class TestSocketIO : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void connectsAndReadsOpenPacket();
    void queryIsEncoded_data();
    void queryIsEncoded();
    void pingsAreAnswered();
    void serverEvents_data();
    void serverEvents();
    void rawFrames_data();
    void rawFrames();
    void outgoingFrames();
    void sendWhileClosedIsDropped();
    void pongTimeoutReopens();
    void serverStopAndRestart();
    void disconnectStopsEverything();
    void noTokenNoConnection();
    void errorsAndLogging_data();
    void errorsAndLogging();
    void oneReopenPending();
    void registeredWithTheHub();

private:
    bool connectClient();
    QJsonArray frames(int connection = -1);
    QJsonArray connections() { return service.socketRecord().value("connections").toArray(); }

    FakeService service;
    QString socketUrl;
    std::unique_ptr<SocketIO> socket;
};

void TestSocketIO::initTestCase()
{
    QVERIFY2(service.open(), qPrintable(service.errorString()));
    qRegisterMetaType<int64_t>("int64_t");
}

void TestSocketIO::init()
{
    // Each test gets a socket server of its own, so that stopping it or
    // reading its record never meets another test's traffic.
    FakeService fresh;
    QVERIFY2(fresh.open(), qPrintable(fresh.errorString()));
    service = fresh;
    socketUrl = service.openSocketServer(kPingInterval, kPingTimeout);
    QVERIFY(!socketUrl.isEmpty());
    QVERIFY(Service::setSocketBaseUrl(socketUrl));
    options().accessToken() = kToken;
    options().setCompanyId(QStringLiteral("acme-uid"));
    socket = std::make_unique<SocketIO>();
}

void TestSocketIO::cleanup()
{
    socket.reset();
}

bool TestSocketIO::connectClient()
{
    QSignalSpy connected(socket.get(), &SocketIO::socketConnected);
    socket->connect();
    return connected.wait(10000) && QTest::qWaitFor([this] { return socket->isPinging(); }, 5000);
}

QJsonArray TestSocketIO::frames(int connection)
{
    QJsonArray result;
    for (const QJsonValue &frame : service.socketRecord().value("frames").toArray()) {
        const QJsonObject object = frame.toObject();
        if (connection < 0 || object.value("connection").toInt() == connection)
            result.append(object.value("text"));
    }
    return result;
}

void TestSocketIO::connectsAndReadsOpenPacket()
{
    LogCapture log;
    QVERIFY(!socket->isConnected());
    QVERIFY(connectClient());
    QVERIFY(socket->isConnected());
    QVERIFY(log.contains(QStringLiteral("web socket connected")));
    // The intervals of the server's open packet.
    QCOMPARE(socket->pingInterval(), kPingInterval);
    QCOMPARE(socket->pongTimeout(), kPingTimeout);

    const QJsonArray seen = connections();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(
        seen.at(0).toObject().value("url").toString(),
        QStringLiteral("/socket.io/?token=seed-token-7f3a9c2e&uid=acme-uid&transport=websocket"));
    // Neither the token nor the address with it is logged.
    QCOMPARE(log.count(kToken), 0);
}

void TestSocketIO::queryIsEncoded_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("company");
    QTest::newRow("plain") << "abc123"
                           << "acme-uid";
    QTest::newRow("delimiters") << "a&uid=evil&b=c"
                                << "x#y";
    QTest::newRow("plus and space") << "a+b c"
                                    << "50% off";
    QTest::newRow("slash, question mark, quotes") << "a/b?c\"d'e"
                                                  << "<uid>";
    QTest::newRow("line break") << "a\r\nHost: evil"
                                << "acme";
    QTest::newRow("unicode") << QString::fromUtf8("tökén") << QString::fromUtf8("ünï");
}

void TestSocketIO::queryIsEncoded()
{
    QFETCH(QString, token);
    QFETCH(QString, company);
    options().accessToken() = token;
    options().setCompanyId(company);
    LogCapture log;
    QVERIFY(connectClient());

    const QUrl received(QStringLiteral("https://127.0.0.1")
                        + connections().at(0).toObject().value("url").toString());
    QCOMPARE(received.path(), QStringLiteral("/socket.io/"));
    const QUrlQuery query(received);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0), qMakePair(QStringLiteral("token"), token));
    QCOMPARE(items.at(1), qMakePair(QStringLiteral("uid"), company));
    QCOMPARE(items.at(2), qMakePair(QStringLiteral("transport"), QStringLiteral("websocket")));
    QCOMPARE(log.count(token), 0);
}

void TestSocketIO::pingsAreAnswered()
{
    QSignalSpy closed(socket.get(), &SocketIO::socketClosed);
    QVERIFY(connectClient());
    // Several ping intervals and pong time-outs pass on one connection.
    QTest::qWait(4 * (kPingInterval + kPingTimeout) / 2);
    const QJsonArray sent = frames();
    QVERIFY2(std::count(sent.begin(), sent.end(), QJsonValue("2")) >= 4,
             qPrintable(QJsonDocument(sent).toJson()));
    for (const QJsonValue &frame : sent)
        QCOMPARE(frame.toString(), QStringLiteral("2"));
    QCOMPARE(connections().size(), 1);
    QCOMPARE(closed.count(), 0);
    QVERIFY(socket->isConnected());
}

void TestSocketIO::serverEvents_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QJsonValue>("data"); // undefined: the array holds the name only
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("change_online")
        << "change_online" << json(R"({"id_user": 5, "is_online": 1, "is_timer_online": 0,
                    "dta_activity": "2024-03-05 14:07:09"})")
        << QStringList {"userChangeOnline(5,1,0,2024-03-05 14:07:09)"} << QString();
    QTest::newRow("change_online, flags as booleans")
        << "change_online" << json(R"({"id_user": 5, "is_online": true, "is_timer_online": 7})")
        << QStringList {"userChangeOnline(5,0,1,)"} << QString();
    QTest::newRow("change_online, id not whole")
        << "change_online" << json(R"({"id_user": 5.5})")
        << QStringList {"userChangeOnline(0,0,0,)"} << QString();
    QTest::newRow("typing comment")
        << "typing" << json(R"({"type": "comment", "id_issue": 7, "user": {"name": "Bob Sample"}})")
        << QStringList {"typingComment(7,Bob Sample)"} << QString();
    QTest::newRow("typing, other type")
        << "typing" << json(R"({"type": "task", "id_issue": 7, "user": {"name": "Bob"}})")
        << QStringList() << QString();
    QTest::newRow("instant_screen_request")
        << "instant_screen_request" << json("{}") << QStringList {"instantScreenRequested()"}
        << QString();
    QTest::newRow("instant_screen_request, data not an object")
        << "instant_screen_request" << QJsonValue(3) << QStringList {"instantScreenRequested()"}
        << QString();
    QTest::newRow("instant_screen_request, name only")
        << "instant_screen_request" << QJsonValue(QJsonValue::Undefined) << QStringList()
        << QString();
    QTest::newRow("new_issue_comment")
        << "new_issue_comment" << json(R"({"id_comment": 9, "id_issue": 7, "is_end_list": true})")
        << QStringList {"newIssueCommentRequested(9,7,1)"}
        << QStringLiteral("SocketIO:onNewIssueComment");
    QTest::newRow("new_issue_comment, end flag as number")
        << "new_issue_comment" << json(R"({"id_comment": 9, "id_issue": 7, "is_end_list": 1})")
        << QStringList {"newIssueCommentRequested(9,7,0)"}
        << QStringLiteral("SocketIO:onNewIssueComment");
    QTest::newRow("dashboard_event_read")
        << "dashboard_event_read" << json("{}") << QStringList {"dashboardEventRead()"}
        << QStringLiteral("SocketIO:onDashboardReadEvent");
    QTest::newRow("project_changed")
        << "project_changed" << json("{}") << QStringList {"projectChanged()"}
        << QStringLiteral("SocketIO:onProjectChanged");
    QTest::newRow("user_activated")
        << "user_activated" << json("{}") << QStringList {"userActivated()"}
        << QStringLiteral("SocketIO:onUserActivated");
    QTest::newRow("names are case-sensitive")
        << "Project_Changed" << json("{}") << QStringList() << QString();
    QTest::newRow("unknown event") << "timer_started" << json("{}") << QStringList() << QString();
}

void TestSocketIO::serverEvents()
{
    QFETCH(QString, event);
    QFETCH(QJsonValue, data);
    QFETCH(QStringList, expected);
    QFETCH(QString, logLine);
    QVERIFY(connectClient());
    SignalLog signalLog(socket.get());
    LogCapture log;
    QVERIFY(data.isUndefined() ? service.emitSocketEvent(event)
                               : service.emitSocketEvent(event, data));
    // The marker event says that everything before it has arrived.
    QVERIFY(service.emitSocketEvent(QStringLiteral("dashboard_event"), QJsonObject()));
    QTRY_VERIFY(signalLog.entries.contains(QStringLiteral("dashboardEvent()")));
    expected.append(QStringLiteral("dashboardEvent()"));
    QCOMPARE(signalLog.entries, expected);
    QVERIFY(log.contains(QStringLiteral("SocketIO:onDashboardEvent")));
    if (!logLine.isEmpty())
        QCOMPARE(log.count(logLine), 1);
}

void TestSocketIO::rawFrames_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("pingInterval");
    QTest::addColumn<int>("pongTimeout");
    const QStringList none;
    QTest::newRow("connect acknowledgement") << "40" << none << kPingInterval << kPingTimeout;
    QTest::newRow("pong") << "3" << none << kPingInterval << kPingTimeout;
    QTest::newRow("open packet with an empty array")
        << R"(0{"sid":"x","upgrades":[],"pingInterval":25000,"pingTimeout":5000})" << none << 25000
        << 5000;
    QTest::newRow("open packet without intervals")
        << R"(0{"sid":"x"})" << none << int(SocketIO::DefaultPingIntervalMs)
        << int(SocketIO::DefaultPingTimeoutMs);
    QTest::newRow("open packet with zero and text intervals")
        << R"(0{"pingInterval":0,"pingTimeout":"5000"})" << none
        << int(SocketIO::DefaultPingIntervalMs) << int(SocketIO::DefaultPingTimeoutMs);
    QTest::newRow("open packet with a negative interval")
        << R"(0{"pingInterval":-5,"pingTimeout":700})" << none
        << int(SocketIO::DefaultPingIntervalMs) << 700;
    QTest::newRow("not an open packet")
        << R"(4{"pingInterval":1,"pingTimeout":1})" << none << kPingInterval << kPingTimeout;
    QTest::newRow("invalid open packet")
        << "0{pingInterval" << none << int(SocketIO::DefaultPingIntervalMs)
        << int(SocketIO::DefaultPingTimeoutMs);
    QTest::newRow("event without prefix")
        << R"(["project_changed",{}])" << QStringList {"projectChanged()"} << kPingInterval
        << kPingTimeout;
    QTest::newRow("text around the array")
        << R"(42/x,["typing",{"type":"comment","id_issue":3,"user":{"name":"[a]"}}] tail)"
        << QStringList {"typingComment(3,[a])"} << kPingInterval << kPingTimeout;
    QTest::newRow("invalid array")
        << R"(42["project_changed",{])" << none << kPingInterval << kPingTimeout;
    QTest::newRow("name only") << R"(42["user_activated"])" << none << kPingInterval
                               << kPingTimeout;
    QTest::newRow("name not text") << R"(42[5,{}])" << none << kPingInterval << kPingTimeout;
}

void TestSocketIO::rawFrames()
{
    QFETCH(QString, frame);
    QFETCH(QStringList, expected);
    QFETCH(int, pingInterval);
    QFETCH(int, pongTimeout);
    QVERIFY(connectClient());
    SignalLog signalLog(socket.get());
    QCOMPARE(service.sendSocketFrame(frame), 1);
    QCOMPARE(service.sendSocketFrame(QStringLiteral(R"(42["dashboard_event",{}])")), 1);
    QTRY_VERIFY(signalLog.entries.contains(QStringLiteral("dashboardEvent()")));
    expected.append(QStringLiteral("dashboardEvent()"));
    QCOMPARE(signalLog.entries, expected);
    QCOMPARE(socket->pingInterval(), pingInterval);
    QCOMPARE(socket->pongTimeout(), pongTimeout);
    QVERIFY(socket->isPinging());
}

void TestSocketIO::outgoingFrames()
{
    QVERIFY(connectClient());
    socket->sendActivity(true);
    socket->sendInstantScreenDone(12, 3);
    socket->sendTyping(101, QString::fromUtf8("Ada \"Ä\" Example"),
                       QStringLiteral("https://x/a.png"), 301, QStringLiteral("comment"));
    socket->sendActivity(false);
    const QStringList wanted {
        R"(42["activity",{"is_active":true}])",
        R"(42["instant_screen_done",{"data":{"id_screen":12},"id_recipients":[3]}])",
        QString::fromUtf8(
            R"(42["typing",{"id_issue":301,"type":"comment","user":)"
            R"({"avatar_url":"https://x/a.png","id":101,"name":"Ada \"Ä\" Example"}}])"),
        R"(42["activity",{"is_active":false}])",
    };
    QStringList events;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            events.clear();
            for (const QJsonValue &frame : frames())
                if (frame.toString() != QLatin1String("2"))
                    events << frame.toString();
            return events.size() >= wanted.size();
        }(),
        10000);
    QCOMPARE(events, wanted);
}

void TestSocketIO::sendWhileClosedIsDropped()
{
    LogCapture log;
    socket->sendActivity(true);
    QVERIFY(log.contains(QStringLiteral("SocketIO: not connected, dropping activity")));
    QVERIFY(connectClient());
    socket->sendActivity(false);
    QTRY_VERIFY(frames().contains(QJsonValue(R"(42["activity",{"is_active":false}])")));
    QVERIFY(!frames().contains(QJsonValue(R"(42["activity",{"is_active":true}])")));
}

void TestSocketIO::pongTimeoutReopens()
{
    QSignalSpy connected(socket.get(), &SocketIO::socketConnected);
    QVERIFY(connectClient());
    LogCapture log;
    // The path to the server is lost: nothing answers, nothing closes.
    QVERIFY(service.stopSocketServer(QStringLiteral("silent")));
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("SocketIO: opening")),
                             3 * (kPingInterval + kPingTimeout));
    // The reopen came from the pong time-out, not from a close: the opening
    // comes first (replacing the hanging connection then reports it closed).
    QVERIFY2(log.lines().value(0).startsWith(QLatin1String("SocketIO: opening")),
             qPrintable(log.lines().join(QLatin1Char('|'))));
    QTRY_VERIFY(log.contains(QStringLiteral("web socket error")));
    // The time-out keeps reopening while the server is away ...
    QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("SocketIO: opening")) >= 3, 5000);
    QCOMPARE(connections().size(), 1);

    // ... and the connection comes back when it returns.
    QVERIFY(service.startSocketServer());
    QTRY_VERIFY_WITH_TIMEOUT(connected.count() == 2, 10000);
    QTRY_COMPARE(connections().size(), 2);
    QTRY_VERIFY(socket->isPinging() && socket->isConnected());
    QTRY_VERIFY(frames(1).contains(QJsonValue("2")));
}

void TestSocketIO::serverStopAndRestart()
{
    QSignalSpy connected(socket.get(), &SocketIO::socketConnected);
    QSignalSpy closed(socket.get(), &SocketIO::socketClosed);
    QVERIFY(connectClient());
    LogCapture log;
    QVERIFY(service.stopSocketServer(QStringLiteral("close")));
    QVERIFY(closed.wait(5000));
    QCOMPARE(log.count(QStringLiteral("web socket disconnected")), 1);
    // Opening fails while it is down: each refusal is logged.
    QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("web socket error")) >= 2, 5000);
    QVERIFY(!socket->isConnected());

    QVERIFY(service.startSocketServer());
    QTRY_VERIFY_WITH_TIMEOUT(connected.count() == 2, 10000);
    QTRY_COMPARE(connections().size(), 2);
    // Disconnects after the first one are not logged again until a
    // connection succeeds; this one did.
    QCOMPARE(log.count(QStringLiteral("web socket disconnected")), 1);
}

void TestSocketIO::disconnectStopsEverything()
{
    QSignalSpy closed(socket.get(), &SocketIO::socketClosed);
    QVERIFY(connectClient());
    socket->disconnect();
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(!socket->isConnected());
    QVERIFY(!socket->isPinging());
    QVERIFY(!socket->isWaitingForPong());
    QVERIFY(!socket->isReopenPending());
    // Sign-out clears the token; nothing opens again on its own.
    options().accessToken().clear();
    QTest::qWait(3 * (kPingInterval + kPingTimeout));
    QCOMPARE(connections().size(), 1);

    // The next sign-in connects again.
    options().accessToken() = kToken;
    QVERIFY(connectClient());
    QTRY_COMPARE(connections().size(), 2);
}

void TestSocketIO::noTokenNoConnection()
{
    options().accessToken().clear();
    LogCapture log;
    socket->connect();
    socket->reconnect();
    QVERIFY(socket->isReopenPending());
    QTRY_VERIFY(!socket->isReopenPending());
    QCOMPARE(log.count(QStringLiteral("SocketIO: no access token, not connecting")), 2);
    QCOMPARE(connections().size(), 0);
    QCOMPARE(log.count(QStringLiteral("SocketIO: opening")), 0);
}

void TestSocketIO::errorsAndLogging_data()
{
    QTest::addColumn<QString>("base"); // "untrusted", "refused" or an address
    QTest::addColumn<int>("linesForTwoErrors");
    // Host-not-found (and network) errors are logged once per connection
    // lost; any other error every time.
    QTest::newRow("host not found") << "https://tavo-test.invalid" << 1;
    QTest::newRow("connection refused") << "refused" << 2;
    QTest::newRow("untrusted certificate") << "untrusted" << 2;
}

void TestSocketIO::errorsAndLogging()
{
    QFETCH(QString, base);
    QFETCH(int, linesForTwoErrors);
    if (base == QLatin1String("untrusted"))
        base = service.untrustedUrl();
    if (base == QLatin1String("refused")) {
        QVERIFY(service.stopSocketServer());
        base = socketUrl;
    }
    // A successful connection first: it clears the log-once flags.
    if (base != socketUrl)
        QVERIFY(connectClient());
    socket->disconnect();
    QVERIFY(Service::setSocketBaseUrl(base));
    QSignalSpy connected(socket.get(), &SocketIO::socketConnected);
    LogCapture log;
    socket->connect();
    QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("SocketIO: opening")) >= 3, 10000);
    if (linesForTwoErrors == 1)
        QCOMPARE(log.count(QStringLiteral("web socket error")), 1);
    else
        QVERIFY(log.count(QStringLiteral("web socket error")) >= 2);
    QCOMPARE(connected.count(), 0);
}

void TestSocketIO::oneReopenPending()
{
    QVERIFY(service.stopSocketServer());
    LogCapture log;
    socket->connect();
    QTRY_VERIFY(log.contains(QStringLiteral("web socket error")));
    // Errors and close reports pile up; one reopen is pending at a time.
    QVERIFY(socket->isReopenPending());
    socket->reconnect();
    socket->reconnect();
    log.clear();
    QTest::qWait(3 * SocketIO::ReopenDelayMs + SocketIO::ReopenDelayMs / 2);
    const int opens = log.count(QStringLiteral("SocketIO: opening"));
    QVERIFY2(opens == 3 || opens == 4, qPrintable(QString::number(opens)));
}

void TestSocketIO::registeredWithTheHub()
{
    Globals::instance().setSocketIO(socket.get());
    QCOMPARE(Globals::instance().socketIO(), socket.get());
    socket.reset();
    QCOMPARE(Globals::instance().socketIO(), nullptr);
}

QTEST_GUILESS_MAIN(TestSocketIO)

#include "tst_socketio.moc"
