// The screen recorder of a Wayland session with the built capture plug-in:
// a fake portal on a private bus shares a test producer of the tests'
// PipeWire daemon, and the recording shows the producer's picture.

#include "core/globals.h"
#include "core/settings.h"
#include "fakeportal.h"
#include "platform/pipewire/waylandcapture.h"
#include "privatebus.h"
#include "recording/nativescreenrecorder.h"
#include "testproducer.h"

#include "artefacts.h"
#include "mediatools.h"
#include "recorderfixture.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <pipewire/pipewire.h>

class TestPipewireRecorder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recordsTheProducer();
    void cleanupTestCase() { Globals::instance().setMainWindow(nullptr); }

private:
    FakePortal m_portal;
    QWidget m_mainWindow;
    QTemporaryDir m_dir;
};

void TestPipewireRecorder::initTestCase()
{
    // QtDBus holds back the session bus's messages until the main thread's
    // event loop has run once, as it has in tavo before any recording.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QCoreApplication::processEvents();
    QVERIFY(m_dir.isValid());
    const QByteArray runtime = qgetenv("PIPEWIRE_RUNTIME_DIR");
    QVERIFY2(!runtime.isEmpty(), "the tests' PipeWire daemon is not running");
    m_portal.setPipeWireSocket(QString::fromLocal8Bit(runtime) + "/pipewire-0");
    QVERIFY(m_portal.start());
    Globals &hub = Globals::instance();
    hub.setWayland();
    hub.setMainWindow(&m_mainWindow);
    hub.settings()->setVideorecMaxFPS(30);
    WaylandCapture::setPluginPath(QStringLiteral(TAVO_BINARY_DIR "/lib/tavopipewire"));
    QCursor::setPos(1000, 1000); // the pointer off the shared screen
}

// Two seconds of a screen whose left half is red and right half blue.
void TestPipewireRecorder::recordsTheProducer()
{
    const QSize size(96, 64);
    TestProducer producer(SPA_VIDEO_FORMAT_BGRx, size);
    producer.setColours(Qt::red, Qt::blue);
    QVERIFY(producer.nodeId() != SPA_ID_INVALID);
    FakePortal::Script script;
    script.startResults
        = FakePortal::startResults({FakePortalStream::monitor(producer.nodeId(), {0, 0}, size)});
    m_portal.setScript(script);

    const QRect rect(QPoint(0, 0), size);
    const QString file = m_dir.filePath(QStringLiteral("pipewire.mp4"));
    const RecordingRun run = recordFor(rect, file, 2000, {}, 0);
    QVERIFY(run.complete);

    const QList<QImage> frames = mediatools::videoFrames(file, size.width(), size.height());
    QVERIFY2(frames.size() >= 20, qPrintable(QString::number(frames.size())));
    const QImage &last = frames.last();
    last.save(artefactPath(QStringLiteral("tst_pipewirerecorder"), QStringLiteral("producer.png")));
    for (const QPoint &at : {QPoint(4, 40), QPoint(40, 32), QPoint(20, 60)})
        QVERIFY2(near(last.pixelColor(at), Qt::red), qPrintable(last.pixelColor(at).name()));
    for (const QPoint &at : {QPoint(56, 4), QPoint(90, 32), QPoint(70, 60)})
        QVERIFY2(near(last.pixelColor(at), Qt::blue), qPrintable(last.pixelColor(at).name()));
    QTRY_COMPARE(m_portal.calls("Close").size(), 1);
}

int main(int argc, char **argv)
{
    PrivateBus bus;
    if (!bus.start()) {
        qCritical("Cannot start a private D-Bus daemon");
        return 1;
    }
    pw_init(&argc, &argv);
    QApplication app(argc, argv);
    TestPipewireRecorder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pipewirerecorder.moc"
