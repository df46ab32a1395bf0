// The GNOME Mutter conversation against a fake Mutter on a private bus, on
// the two-screen display (1920x1080 at 0,0 and 1280x1024 at 1920,0).

#include "fakemutter.h"
#include "logcapture.h"
#include "privatebus.h"
#include "session/muttersession.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Mode = ScreenCastSession::Mode;

namespace {
// The arguments of a call as "type:value" items: Mutter wants int32s.
QStringList typed(const QVariantList &args)
{
    QStringList items;
    for (const QVariant &arg : args) {
        if (arg.userType() == QMetaType::Int)
            items << "i:" + arg.toString();
        else if (arg.userType() == QMetaType::Bool)
            items << "b:" + arg.toString();
        else if (arg.userType() == QMetaType::QVariantMap)
            items << "{" + typed(arg.toMap().values()).join(' ') + "}";
        else
            items << QString::fromLatin1(arg.typeName()) + ":" + arg.toString();
    }
    return items;
}
} // namespace

class TestMutterSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void recordsTheWholeDesktop();
    void failedCall_data();
    void failedCall();
    void missingService();

private:
    FakeMutter m_mutter;
};

void TestMutterSession::initTestCase()
{
    QCOMPARE(QGuiApplication::screens().size(), 2);
}

void TestMutterSession::init()
{
    QVERIFY(m_mutter.start());
    m_mutter.setScript({});
    m_mutter.clearCalls();
}

void TestMutterSession::recordsTheWholeDesktop()
{
    auto session = std::make_unique<MutterSession>(Mode::Screenshot);
    QSignalSpy ready(session.get(), &ScreenCastSession::ready);
    QSignalSpy failed(session.get(), &ScreenCastSession::failed);
    QVERIFY(session->start());

    auto calls = m_mutter.calls();
    QCOMPARE(members(calls), QStringList({"CreateSession", "RecordArea", "Start"}));
    QCOMPARE(calls[0].path, QString("/org/gnome/Mutter/ScreenCast"));
    QCOMPARE(calls[0].args, QVariantList {QVariantMap()});
    QCOMPARE(calls[1].path, FakeMutter::sessionPath);
    QCOMPARE(typed(calls[1].args), QStringList({"i:0", "i:0", "i:3200", "i:1080", "{i:0 b:true}"}));
    QCOMPARE(calls[1].options(4).keys(), QStringList({"cursor-mode", "is-recording"}));
    QCOMPARE(session->streamPath(), FakeMutter::streamPath);

    QTRY_COMPARE(ready.count(), 1);
    QCOMPARE(failed.count(), 0);
    const QList<StreamInfo> expected {{77, 0, QRect(0, 0, 3200, 1080)}};
    QCOMPARE(session->streams(), expected);
    QCOMPARE(session->takeRemoteFd(), -1);

    // Only the first node counts; once closed, nothing is heard any more.
    m_mutter.announce(78);
    QTest::qWait(50);
    QCOMPARE(session->streams(), expected);

    LogCapture log;
    session->close();
    QVERIFY(log.contains("bus Discconect true"));
    calls = m_mutter.calls();
    QCOMPARE(calls.last().member, QString("Stop"));
    QCOMPARE(calls.last().path, FakeMutter::sessionPath);
    session.reset();
    QCOMPARE(m_mutter.calls().size(), calls.size());
}

void TestMutterSession::failedCall_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("no session") << "CreateSession" << QStringList {"CreateSession"};
    QTest::newRow("no area") << "RecordArea" << QStringList {"CreateSession", "RecordArea", "Stop"};
    QTest::newRow("not started") << "Start"
                                 << QStringList {"CreateSession", "RecordArea", "Start", "Stop"};
}

void TestMutterSession::failedCall()
{
    QFETCH(QString, method);
    QFETCH(QStringList, calls);
    FakeMutter::Script script;
    script.failing = QStringList {method};
    m_mutter.setScript(script);

    auto session = std::make_unique<MutterSession>(Mode::Screenshot);
    QSignalSpy ready(session.get(), &ScreenCastSession::ready);
    QSignalSpy failed(session.get(), &ScreenCastSession::failed);
    QVERIFY(!session->start());
    QCOMPARE(failed.count(), 1);
    session.reset();
    QCOMPARE(members(m_mutter.calls()), calls);
    QCOMPARE(ready.count(), 0);
}

void TestMutterSession::missingService()
{
    m_mutter.stop();
    MutterSession session(Mode::Live);
    QSignalSpy failed(&session, &ScreenCastSession::failed);
    QVERIFY(!session.start());
    QCOMPARE(failed.count(), 1);
}

int main(int argc, char **argv)
{
    PrivateBus bus;
    if (!bus.start()) {
        qCritical("Cannot start a private D-Bus daemon");
        return 1;
    }
    const QByteArray dual = qgetenv("TAVO_TEST_DUAL_DISPLAY");
    if (!dual.isEmpty())
        qputenv("DISPLAY", dual);
    QGuiApplication app(argc, argv);
    TestMutterSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_muttersession.moc"
