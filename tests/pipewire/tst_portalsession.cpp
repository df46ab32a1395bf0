// The desktop portal conversation against a fake portal on a private bus.

#include "fakeportal.h"
#include "logcapture.h"
#include "privatebus.h"
#include "session/desktoplayout.h"
#include "session/portalsession.h"
#include "session/restoretokens.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>
#include <unistd.h>

using Mode = ScreenCastSession::Mode;

namespace {

QString objectPath(const QVariant &value)
{
    return value.value<QDBusObjectPath>().path();
}

struct Run
{
    explicit Run(Mode mode)
        : session(new PortalSession(mode))
        , ready(session.get(), &ScreenCastSession::ready)
        , failed(session.get(), &ScreenCastSession::failed)
    { }
    bool settled() const { return ready.count() + failed.count() > 0; }

    std::unique_ptr<PortalSession> session;
    QSignalSpy ready;
    QSignalSpy failed;
};

#define SETTLE(run) QTRY_VERIFY_WITH_TIMEOUT((run).settled(), 5000)

} // namespace

class TestPortalSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void liveConversation();
    void screenshotAsksForEveryMonitor();
    void restoreTokenOnSecondScreenshot();
    void rejectedRestoreToken();
    void selectSourcesRetries_data();
    void selectSourcesRetries();
    void refusedResponse_data();
    void refusedResponse();
    void malformedResults_data();
    void malformedResults();
    void foreignResponsesIgnored();
    void responseBeforeReply();
    void startedFromAnotherThread();
    void twoSessionsAtOnce();
    void remoteRefused();
    void missingPortal();
    void portalLeavesDuringSetUp();

private:
    FakePortal m_portal;
};

void TestPortalSession::init()
{
    QVERIFY(m_portal.start());
    m_portal.setScript({});
    m_portal.clearCalls();
    RestoreTokens::clear();
}

void TestPortalSession::cleanup()
{
    // The portal handles our messages in order: once it has seen this call,
    // every Close that the test's sessions sent has arrived.
    if (m_portal.isRunning())
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            m_portal.serviceName(), "/org/freedesktop/portal/desktop", "com.tavo.Test", "Sync"));
}

void TestPortalSession::liveConversation()
{
    // A kept token is never offered by a live session.
    RestoreTokens::store(DesktopLayout::screenCount(), "kept-token");
    FakePortal::Script script;
    script.startResults
        = FakePortal::startResults({FakePortalStream::monitor(52, {1920, 0}, {1280, 1024}),
                                    FakePortalStream::monitor(51, {0, 0}, {1920, 1080}),
                                    FakePortalStream::monitor(53, {0, 0}, {1920, 1080})});
    m_portal.setScript(script);

    Run run(Mode::Live);
    QVERIFY(run.session->start());
    SETTLE(run);
    QCOMPARE(run.ready.count(), 1);

    const auto calls = m_portal.calls();
    QCOMPARE(members(calls),
             QStringList({"CreateSession", "SelectSources", "Start", "OpenPipeWireRemote"}));
    const QVariantMap create = calls[0].options(0);
    const qint64 first = tokenNumber(create.value("handle_token"));
    QVERIFY(first >= 0);
    QCOMPARE(tokenNumber(create.value("session_handle_token")), first + 1);
    QCOMPARE(tokenNumber(calls[1].options(1).value("handle_token")), first + 2);
    QCOMPARE(tokenNumber(calls[2].options(2).value("handle_token")), first + 3);

    const QString handle = run.session->sessionHandle();
    QVERIFY(handle.endsWith("/tavou" + QString::number(first + 1)));
    for (int i = 1; i < 4; ++i)
        QCOMPARE(objectPath(calls[i].args.value(0)), handle);
    QCOMPARE(describeOptions(calls[1].options(1)),
             QString("cursor_mode=u:1 multiple=b:true persist_mode=u:0 types=u:1"));
    QCOMPARE(calls[2].args.value(1).toString(), QString());
    QCOMPARE(describeOptions(calls[2].options(2)), QString());
    QVERIFY(calls[3].options(1).isEmpty());

    // Sorted by left edge; the stream repeating a rectangle is dropped.
    const QList<StreamInfo> expected {{51, 1, QRect(0, 0, 1920, 1080)},
                                      {52, 1, QRect(1920, 0, 1280, 1024)}};
    QCOMPARE(run.session->streams(), expected);

    // The remote is the portal's socket: what we write arrives at its end.
    const int fd = run.session->takeRemoteFd();
    QVERIFY(fd >= 0);
    QCOMPARE(run.session->takeRemoteFd(), -1);
    QCOMPARE(::write(fd, "x", 1), ssize_t(1));
    char c = 0;
    QCOMPARE(::read(m_portal.remotePeer(), &c, 1), ssize_t(1));
    QCOMPARE(c, 'x');
    ::close(fd);

    run.session.reset();
    QTRY_COMPARE(m_portal.calls("Close").size(), 1);
    QCOMPARE(m_portal.calls("Close").first().path, handle);
}

void TestPortalSession::screenshotAsksForEveryMonitor()
{
    Run run(Mode::Screenshot);
    QVERIFY(run.session->start());
    SETTLE(run);
    QCOMPARE(run.ready.count(), 1);
    const auto select = m_portal.calls("SelectSources");
    QCOMPARE(select.size(), 1);
    QCOMPARE(
        describeOptions(select[0].options(1)),
        QString("cursor_mode=u:1 multiple=b:true persist_mode=u:2 restore_token=s: types=u:1"));
}

void TestPortalSession::restoreTokenOnSecondScreenshot()
{
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        Run run(Mode::Screenshot);
        QVERIFY(run.session->start());
        SETTLE(run);
        QCOMPARE(run.ready.count(), 1);
    }
    const auto select = m_portal.calls("SelectSources");
    QCOMPARE(select.size(), 2);
    QCOMPARE(select[0].options(1).value("restore_token").toString(), QString());
    QCOMPARE(select[1].options(1).value("restore_token").toString(), QString("granted-token-1"));
    QCOMPARE(RestoreTokens::lookup(DesktopLayout::screenCount()), QString("granted-token-1"));

    QVERIFY(log.contains("restore tok received, 15 characters"));
    QVERIFY(!log.contains("granted-token-1"));
}

void TestPortalSession::rejectedRestoreToken()
{
    RestoreTokens::store(DesktopLayout::screenCount(), "stale-token");
    FakePortal::Script script;
    script.rejectRestoreToken = true;
    m_portal.setScript(script);

    Run run(Mode::Screenshot);
    QVERIFY(run.session->start());
    SETTLE(run);
    QCOMPARE(run.ready.count(), 1);
    const auto select = m_portal.calls("SelectSources");
    QCOMPARE(select.size(), 2);
    QCOMPARE(select[0].options(1).value("restore_token").toString(), QString("stale-token"));
    QCOMPARE(describeOptions(select[1].options(1)),
             QString("cursor_mode=u:1 multiple=b:true persist_mode=u:2 types=u:1"));
    QVERIFY(tokenNumber(select[1].options(1).value("handle_token"))
            > tokenNumber(select[0].options(1).value("handle_token")));
    QCOMPARE(RestoreTokens::lookup(DesktopLayout::screenCount()), QString("granted-token-1"));
}

void TestPortalSession::selectSourcesRetries_data()
{
    QTest::addColumn<int>("errors");
    QTest::addColumn<bool>("succeeds");

    QTest::newRow("last call accepted") << 9 << true;
    QTest::newRow("tenth error") << 10 << false;
    QTest::newRow("portal keeps refusing") << 30 << false;
}

void TestPortalSession::selectSourcesRetries()
{
    QFETCH(int, errors);
    QFETCH(bool, succeeds);
    FakePortal::Script script;
    script.selectSourcesErrors = errors;
    m_portal.setScript(script);

    Run run(Mode::Live);
    run.session->start();
    SETTLE(run);
    QCOMPARE(run.ready.count(), succeeds ? 1 : 0);
    QCOMPARE(run.failed.count(), succeeds ? 0 : 1);

    const auto select = m_portal.calls("SelectSources");
    QCOMPARE(select.size(), PortalSession::maxSelectSourcesCalls);
    QSet<QString> tokens;
    for (const FakeCall &call : select)
        tokens.insert(call.options(1).value("handle_token").toString());
    QCOMPARE(tokens.size(), select.size());
    QCOMPARE(m_portal.calls("Start").size(), succeeds ? 1 : 0);
}

void TestPortalSession::refusedResponse_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("session refused") << "CreateSession" << 2u << QStringList {"CreateSession"}
                                     << "Operation CreateSession failed with result 2";
    QTest::newRow("sources refused")
        << "SelectSources" << 1u << QStringList {"CreateSession", "SelectSources"}
        << "Operation SelectSources failed with result 1";
    QTest::newRow("dialog cancelled")
        << "Start" << 1u << QStringList {"CreateSession", "SelectSources", "Start"}
        << "Operation StartStream failed with result 1";
}

void TestPortalSession::refusedResponse()
{
    QFETCH(QString, method);
    QFETCH(uint, code);
    QFETCH(QStringList, calls);
    QFETCH(QString, logLine);
    FakePortal::Script script;
    script.responseCodes.insert(method, code);
    m_portal.setScript(script);

    LogCapture log;
    Run run(Mode::Screenshot);
    run.session->start();
    SETTLE(run);
    QCOMPARE(run.failed.count(), 1);
    QCOMPARE(run.ready.count(), 0);
    QCOMPARE(run.session->operation(), PortalSession::Operation::None);
    QVERIFY2(log.contains(logLine), qPrintable(log.lines().join('\n')));
    QCOMPARE(members(m_portal.calls()), calls);

    // A session that exists at the portal is closed; one that never did is
    // not.
    const bool hadSession = !run.session->sessionHandle().isEmpty();
    QCOMPARE(hadSession, method != "CreateSession");
    run.session.reset();
    if (hadSession)
        QTRY_COMPARE(m_portal.calls("Close").size(), 1);
    QTest::qWait(50);
    QCOMPARE(m_portal.calls("Close").size(), hadSession ? 1 : 0);
}

void TestPortalSession::malformedResults_data()
{
    QTest::addColumn<QVariantMap>("createResults");
    QTest::addColumn<QVariantMap>("startResults");
    QTest::addColumn<bool>("succeeds");

    const auto good = FakePortalStream::monitor(51, {0, 0}, {1920, 1080});
    auto without = [good](const QString &key) {
        FakePortalStream stream = good;
        stream.properties.remove(key);
        return stream;
    };
    auto with = [good](const QString &key, const QVariant &value) {
        FakePortalStream stream = good;
        stream.properties.insert(key, value);
        return stream;
    };
    auto start = [](const QList<FakePortalStream> &streams, const QVariant &token = "t") {
        return FakePortal::startResults(streams, token);
    };

    QTest::newRow("no session handle") << QVariantMap {{"session", "x"}} << QVariantMap() << false;
    QTest::newRow("session handle not text")
        << QVariantMap {{"session_handle", 7}} << QVariantMap() << false;
    QTest::newRow("no streams") << QVariantMap() << QVariantMap {{"restore_token", "t"}} << false;
    QTest::newRow("streams not an array")
        << QVariantMap() << QVariantMap {{"streams", "51"}, {"restore_token", "t"}} << false;
    QTest::newRow("no position") << QVariantMap() << start({good, without("position")}) << false;
    QTest::newRow("position as text") << QVariantMap() << start({with("position", "0,0")}) << false;
    QTest::newRow("size of four numbers")
        << QVariantMap() << start({with("size", QRect(0, 0, 1, 1))}) << false;
    QTest::newRow("empty size") << QVariantMap() << start({with("size", QSize(0, 1080))}) << false;
    QTest::newRow("restore token a number") << QVariantMap() << start({good}, 42) << false;
    QTest::newRow("no restore token") << QVariantMap() << start({good}, QVariant()) << true;
    QTest::newRow("no source type") << QVariantMap() << start({without("source_type")}) << true;
}

void TestPortalSession::malformedResults()
{
    QFETCH(QVariantMap, createResults);
    QFETCH(QVariantMap, startResults);
    QFETCH(bool, succeeds);
    RestoreTokens::store(DesktopLayout::screenCount(), "earlier-token");
    FakePortal::Script script;
    script.createResults = createResults;
    script.startResults = startResults;
    m_portal.setScript(script);

    Run run(Mode::Screenshot);
    run.session->start();
    SETTLE(run);
    QCOMPARE(run.ready.count(), succeeds ? 1 : 0);
    QCOMPARE(run.failed.count(), succeeds ? 0 : 1);
    QCOMPARE(m_portal.calls("OpenPipeWireRemote").size(), succeeds ? 1 : 0);
    if (succeeds) {
        QCOMPARE(run.session->streams().size(), 1);
        QCOMPARE(run.session->streams().first().geometry, QRect(0, 0, 1920, 1080));
        // A Start without a token replaces the earlier one by nothing.
        const QString expectedToken = startResults.value("restore_token").toString();
        QCOMPARE(RestoreTokens::lookup(DesktopLayout::screenCount()), expectedToken);
    }
}

void TestPortalSession::foreignResponsesIgnored()
{
    FakePortal::Script script;
    script.responseDelayMs = 600;
    m_portal.setScript(script);

    Run run(Mode::Live);
    QVERIFY(run.session->start());
    QTRY_COMPARE(m_portal.calls("CreateSession").size(), 1);
    const QString token
        = m_portal.calls("CreateSession").first().options(0).value("handle_token").toString();
    const QString ours
        = FakePortal::requestPath(QDBusConnection::sessionBus().baseService(), token);

    // A refusal at our request path from another bus name, and one from the
    // portal for another request: neither is ours.
    QDBusConnection impostor
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "impostor");
    QDBusMessage signal
        = QDBusMessage::createSignal(ours, "org.freedesktop.portal.Request", "Response");
    signal << 1u << QVariantMap();
    QVERIFY(impostor.send(signal));
    m_portal.emitResponse(FakePortal::requestPath(":1.999", token), 1, {});

    SETTLE(run);
    QCOMPARE(run.failed.count(), 0);
    QCOMPARE(run.ready.count(), 1);
    QDBusConnection::disconnectFromBus("impostor");
}

void TestPortalSession::responseBeforeReply()
{
    FakePortal::Script script;
    script.responseBeforeReply = true;
    m_portal.setScript(script);

    Run run(Mode::Live);
    QVERIFY(run.session->start());
    SETTLE(run);
    QCOMPARE(run.ready.count(), 1);
}

void TestPortalSession::startedFromAnotherThread()
{
    // As a screenshot device does: the session lives on a thread of its own
    // and the first call is made from the device's creator.
    FakePortal::Script script;
    script.responseBeforeReply = true;
    m_portal.setScript(script);

    QThread worker;
    auto *session = new PortalSession(Mode::Screenshot);
    session->moveToThread(&worker);
    worker.start();
    QAtomicInt ready = 0;
    connect(session, &ScreenCastSession::ready, session, [&ready] { ready = 1; });
    QVERIFY(session->start());
    QTRY_COMPARE_WITH_TIMEOUT(int(ready), 1, 5000);
    QVERIFY(!session->hasFailed());
    worker.quit();
    worker.wait();
    delete session;
    QTRY_COMPARE(m_portal.calls("Close").size(), 1);
}

void TestPortalSession::twoSessionsAtOnce()
{
    FakePortal::Script script;
    script.responseDelayMs = 100;
    m_portal.setScript(script);

    Run a(Mode::Screenshot);
    Run b(Mode::Live);
    QVERIFY(a.session->start());
    QVERIFY(b.session->start());
    SETTLE(a);
    SETTLE(b);
    QCOMPARE(a.ready.count(), 1);
    QCOMPARE(b.ready.count(), 1);
    QVERIFY(a.session->sessionHandle() != b.session->sessionHandle());
    QCOMPARE(m_portal.calls("Start").size(), 2);
    QCOMPARE(m_portal.calls("OpenPipeWireRemote").size(), 2);
}

void TestPortalSession::remoteRefused()
{
    FakePortal::Script script;
    script.failOpenRemote = true;
    m_portal.setScript(script);

    Run run(Mode::Live);
    run.session->start();
    SETTLE(run);
    QCOMPARE(run.failed.count(), 1);
    QCOMPARE(run.session->takeRemoteFd(), -1);
}

void TestPortalSession::missingPortal()
{
    m_portal.stop();
    Run run(Mode::Screenshot);
    QVERIFY(!run.session->start());
    QCOMPARE(run.failed.count(), 1);
    QCOMPARE(run.ready.count(), 0);
}

void TestPortalSession::portalLeavesDuringSetUp()
{
    FakePortal::Script script;
    script.silent = QStringList {"Start"};
    m_portal.setScript(script);

    Run run(Mode::Screenshot);
    QVERIFY(run.session->start());
    QTRY_COMPARE(m_portal.calls("Start").size(), 1);
    QTest::qWait(50);
    QVERIFY(!run.settled());
    m_portal.stop();
    SETTLE(run);
    QCOMPARE(run.failed.count(), 1);
}

int main(int argc, char **argv)
{
    PrivateBus bus;
    if (!bus.start()) {
        qCritical("Cannot start a private D-Bus daemon");
        return 1;
    }
    QGuiApplication app(argc, argv);
    TestPortalSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_portalsession.moc"
