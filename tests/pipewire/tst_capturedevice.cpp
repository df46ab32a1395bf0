#include "capture/pipewireglobals.h"
#include "capture/pipewirescreendev.h"
#include "fakesession.h"

#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <thread>

namespace {

QMutex logMutex;
QStringList logLines;

void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&logMutex);
    logLines << message;
}

int logged(const QString &line)
{
    QMutexLocker lock(&logMutex);
    return logLines.count(line);
}

const auto never = [] {
    return false;
};
const auto always = [] {
    return true;
};

} // namespace

// The capture device without a PipeWire daemon: its media vocabulary, its
// failures, the PipeWire library's life and the screenshot serialisation.
class TestCaptureDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void mediaVocabulary();
    void frameRate();
    void withoutPortalTheDeviceFails();
    void sessionFailure();
    void pipewireStaysInitialisedWhileKept();
    void screenshotsSetUpOneAtATime();
};

void TestCaptureDevice::initTestCase()
{
    qInstallMessageHandler(collect);
}

void TestCaptureDevice::init()
{
    QMutexLocker lock(&logMutex);
    logLines.clear();
    PipewireGlobals::setSessionFactory({});
}

void TestCaptureDevice::mediaVocabulary()
{
    PipewireScreenDev device(30, never, always, nullptr);
    QCOMPARE(device.media(), QStringLiteral("screen://pipewire"));
    QCOMPARE(device.medias(), QStringList {"screen://pipewire"});
    QCOMPARE(device.description("screen://pipewire"), QStringLiteral("PipeWire Screen"));
    QCOMPARE(device.description("screen://other"), QString());
    QCOMPARE(device.defaultStream("video/x-raw"), 0);
    QCOMPARE(device.defaultStream("Video/x-raw"), -1);
    QCOMPARE(device.streams(), QList<int> {0});
    QVERIFY(device.caps(0).mimeType().isEmpty());
    QCOMPARE(PipewireScreenDev::virtualGeometry(), QGuiApplication::primaryScreen()->geometry());

    QSignalSpy sizes(&device, &PipewireScreenDev::sizeChanged);
    device.srceenResized(0);
    device.srceenResized(5);
    QCOMPARE(sizes.count(), 1);
    QCOMPARE(sizes.at(0).at(1).toSize(), QGuiApplication::primaryScreen()->size());
}

void TestCaptureDevice::frameRate()
{
    PipewireScreenDev device(25, never, always, nullptr);
    QCOMPARE(device.fps(), FracFps(25, 1));
    QSignalSpy spy(&device, &PipewireScreenDev::fpsChanged);
    device.setFps(FracFps(50, 2));
    QCOMPARE(spy.count(), 0);
    device.resetFps();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(device.fps(), FracFps(30000, 1001));
}

void TestCaptureDevice::withoutPortalTheDeviceFails()
{
    PipewireScreenDev live(30, never, always, nullptr);
    QCOMPARE(live.state(), int(PipewireScreenDev::Failed));
    QPixmap untouched(2, 2);
    QVERIFY(!live.grabPixmap(untouched, {0, 0, 5, 5}));
    QCOMPARE(untouched.size(), QSize(2, 2));
    PipewireScreenDev screenshot(never, always);
    QVERIFY(screenshot.pixmap().isNull());
}

void TestCaptureDevice::sessionFailure()
{
    const int stops = FakeSession::closes;
    PipewireGlobals::setSessionFactory([](bool, ScreenCastSession::Mode mode) {
        return new FakeSession(mode, {}, -1, "Permission denied");
    });
    {
        PipewireScreenDev screenshot(never, always);
        QVERIFY(screenshot.pixmap().isNull());
        QCOMPARE(screenshot.state(), int(PipewireScreenDev::Failed));
    }
    QCOMPARE(logged("Permission denied"), 1);
    QCOMPARE(FakeSession::closes, stops + 1);
}

// pw_init runs once for as long as devices keep PipeWire; the last device
// that does not keep it deinitialises it.
void TestCaptureDevice::pipewireStaysInitialisedWhileKept()
{
    const QString initLine = QStringLiteral("PipewireScreenDev pw_init()");
    const QString deinitLine = QStringLiteral("~PipewireScreenDev pw_deinit()");
    delete new PipewireScreenDev(30, never, never, nullptr);
    QVERIFY(!PipewireGlobals::started());
    {
        QMutexLocker lock(&logMutex);
        logLines.clear();
    }
    delete new PipewireScreenDev(30, never, always, nullptr);
    QVERIFY(PipewireGlobals::started());
    delete new PipewireScreenDev(30, never, always, nullptr);
    QCOMPARE(logged(initLine), 1);
    QCOMPARE(logged(deinitLine), 0);

    // With two devices alive, the first one going does not deinitialise.
    auto *first = new PipewireScreenDev(30, never, never, nullptr);
    auto *second = new PipewireScreenDev(30, never, never, nullptr);
    delete first;
    QVERIFY(PipewireGlobals::started());
    delete second;
    QVERIFY(!PipewireGlobals::started());
    QCOMPARE(logged(deinitLine), 1);
    QCOMPARE(logged(initLine), 1);
}

// A second screenshot device is made only once the first waits for its
// frames. Each device lives on one thread, as screenshot() uses them.
void TestCaptureDevice::screenshotsSetUpOneAtATime()
{
    std::atomic<FakeSession *> firstSession {nullptr};
    PipewireGlobals::setSessionFactory([&](bool, ScreenCastSession::Mode mode) {
        const bool first = !firstSession;
        auto *session = new FakeSession(mode, {}, -1, "second ends", !first);
        if (first)
            firstSession = session;
        return session;
    });
    std::atomic<bool> firstMade {false}, go {false}, firstNull {false}, secondMade {false};
    std::thread first([&] {
        PipewireScreenDev device(never, always);
        firstMade = true;
        while (!go)
            QThread::msleep(10);
        firstNull = device.pixmap().isNull();
    });
    QTRY_VERIFY(firstMade);
    std::thread second([&] {
        PipewireScreenDev device(never, always);
        secondMade = true;
        device.pixmap();
    });
    const auto join = qScopeGuard([&] {
        go = true;
        if (!firstNull && firstSession)
            firstSession.load()->failLater("first ends");
        first.join();
        second.join();
    });
    QTest::qWait(300);
    QVERIFY(!secondMade);
    go = true;
    QTRY_VERIFY(secondMade);
    firstSession.load()->failLater("first ends");
    QTRY_VERIFY(firstNull);
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestCaptureDevice test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_capturedevice.moc"
