// The screen recorder of a Wayland session, grabbing its frames from the
// stand-in capture plug-in through tavo's binding.

#include "core/globals.h"
#include "core/settings.h"
#include "platform/pipewire/waylandcapture.h"
#include "recording/continuosrecorder.h"
#include "recording/nativescreenrecorder.h"
#include "recording/screenshotencoder.h"

#include "artefacts.h"
#include "mediatools.h"
#include "recorderfixture.h"
#include "saveoutcomes.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// The stand-in plug-in fills each grab with (255, 255, device's rate).
const int fps = 30;
const QColor pluginColour(255, 255, fps);

// Waits until encoder has encoded count more frames: a recording's length
// in frames, not in time, since a busy machine grabs fewer frames a second.
bool waitForFrames(ScreenshotEncoder *encoder, int count)
{
    QObject inbox; // on this thread: the count goes up through its queue
    int encoded = 0;
    QObject::connect(encoder, &ScreenshotEncoder::frameEncoded, &inbox, [&] { ++encoded; });
    if (QTest::qWaitFor([&] { return encoded >= count; }, 60000))
        return true;
    qWarning() << "waitForFrames:" << encoded << "frames encoded, not" << count;
    return false;
}

} // namespace

class TestWaylandRecorder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QWidget m_mainWindow;
    const QRect m_rect {40, 30, 96, 64};

    QList<QImage> frames(const QString &file, const QString &artefact)
    {
        QList<QImage> all = mediatools::videoFrames(file, m_rect.width(), m_rect.height());
        if (!all.isEmpty())
            all.last().save(artefactPath(QStringLiteral("tst_waylandrecorder"), artefact));
        return all;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Globals &hub = Globals::instance();
        hub.setWayland();
        hub.setMainWindow(&m_mainWindow);
        hub.settings()->setVideorecMaxFPS(fps);
        WaylandCapture::setPluginPath(QStringLiteral(TEST_PLUGIN));
    }

    void cleanupTestCase() { Globals::instance().setMainWindow(nullptr); }

    void init() { qputenv("TAVO_TEST_CAPTURE", "image"); }

    void records_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("continuous");
        QTest::addColumn<int>("minFrames");
        QTest::newRow("grabs") << QByteArray("image") << false << 10;
        // Stopping deletes the binding while a grab of 300 ms runs; the few
        // grabs of such a run fall into the frames skipped at the start.
        QTest::newRow("slow grabs") << QByteArray("slowgrab") << false << 0;
        QTest::newRow("binding kept for the continuous recorder")
            << QByteArray("image") << true << 10;
    }

    // The plug-in's pictures fill the recording; stopping hands the device
    // back unless the continuous recorder shares it.
    void records()
    {
        QFETCH(QByteArray, mode);
        QFETCH(bool, continuous);
        QFETCH(int, minFrames);
        qputenv("TAVO_TEST_CAPTURE", mode);
        Globals &hub = Globals::instance();
        hub.settings()->setAllowContinuousRecord(continuous);
        const QString file
            = m_dir.filePath(QString::fromLatin1(mode) + QStringLiteral("-%1.mp4").arg(continuous));
        QPointer<WaylandCapture> binding;
        const RecordingRun run = recordFor(
            m_rect, file, 600,
            [&](FakeCaptureWindow &, NativeScreenRecorder &recorder) {
                QCOMPARE(recorder.source(), NativeScreenRecorder::Source::Plugin);
                binding = hub.waylandCapture(fps);
                QVERIFY(waitForFrames(recorder.encoder(), minFrames));
            },
            600);
        hub.settings()->setAllowContinuousRecord(false);
        QVERIFY(run.complete);
        QVERIFY(binding || !continuous);
        QTRY_COMPARE(binding.isNull(), !continuous);
        delete binding.data();

        const QList<QImage> recorded
            = frames(file, QStringLiteral("%1.png").arg(QString::fromLatin1(mode)));
        QVERIFY(recorded.size() >= minFrames);
        if (minFrames > 0)
            for (const QPoint &at : {QPoint(2, 2), QPoint(48, 32), QPoint(93, 61)})
                QVERIFY2(near(recorded.last().pixelColor(at), pluginColour),
                         qPrintable(recorded.last().pixelColor(at).name()));
    }

    // A device that fails mid-recording takes the binding with it; the
    // recording goes on in black and ends with a complete file.
    void failedGrabMidRecording()
    {
        Globals &hub = Globals::instance();
        QSignalSpy closed(&hub, &Globals::pipewireClosed);
        const QString file = m_dir.filePath(QStringLiteral("failgrab.mp4"));
        const RecordingRun run = recordFor(
            m_rect, file, 600,
            [&](FakeCaptureWindow &, NativeScreenRecorder &recorder) {
                QVERIFY(waitForFrames(recorder.encoder(), 5));
                qputenv("TAVO_TEST_CAPTURE", "failgrab");
                QTRY_COMPARE(closed.count(), 1);
                QVERIFY(waitForFrames(recorder.encoder(), 5)); // black ones
            },
            400);
        QVERIFY(run.complete);
        const QList<QImage> recorded = frames(file, QStringLiteral("failgrab.png"));
        QVERIFY(recorded.size() >= 10);
        QVERIFY(near(recorded.first().pixelColor(48, 32), pluginColour));
        QVERIFY(near(recorded.last().pixelColor(48, 32), Qt::black));
        // The next recording opens a fresh device.
        qputenv("TAVO_TEST_CAPTURE", "image");
        const QString next = m_dir.filePath(QStringLiteral("after-failgrab.mp4"));
        QVERIFY(recordFor(m_rect, next, 500, {}, 0).complete);
        QVERIFY(near(frames(next, QStringLiteral("after-failgrab.png")).last().pixelColor(48, 32),
                     pluginColour));
    }

    // The continuous recorder encodes nothing while the plug-in has no
    // picture yet, and keeps the shared binding when it ends.
    void continuousSkipsNullPictures()
    {
        Globals &hub = Globals::instance();
        hub.settings()->setAllowContinuousRecord(true);
        qputenv("TAVO_TEST_CAPTURE", "nullgrab");
        const QString file = m_dir.filePath(QStringLiteral("continuous.mp4"));
        QPointer<ContinuosRecorder> recorder = new ContinuosRecorder;
        int code = 0;
        QVERIFY(recorder->startRecording(file, &code, m_rect, 1.0));
        SaveOutcomes saved(recorder.data());
        QTest::qWait(500);
        recorder->save();
        QCOMPARE(saved.next(), int(ContinuosRecorder::NothingToSave));
        qputenv("TAVO_TEST_CAPTURE", "image");
        QVERIFY(waitForFrames(recorder->encoder(), 10));
        recorder->save();
        QCOMPARE(saved.next(), int(ContinuosRecorder::Saved));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.isNull(), 15000);
        QPointer<WaylandCapture> binding = hub.waylandCapture(fps);
        QTest::qWait(100);
        QVERIFY(binding); // the next recorder grabs from the same device
        const QList<QImage> recorded = frames(file, QStringLiteral("continuous.png"));
        QVERIFY(recorded.size() >= 10);
        QVERIFY(near(recorded.first().pixelColor(48, 32), pluginColour));
        QVERIFY(near(recorded.last().pixelColor(48, 32), pluginColour));
    }

    // A device that fails under the continuous recorder releases the
    // binding; the recorder goes on without it and stops cleanly.
    void continuousFailedGrab()
    {
        Globals &hub = Globals::instance();
        hub.settings()->setAllowContinuousRecord(true);
        QSignalSpy closed(&hub, &Globals::pipewireClosed);
        QPointer<ContinuosRecorder> recorder = new ContinuosRecorder;
        int code = 0;
        QVERIFY(recorder->startRecording(m_dir.filePath(QStringLiteral("continuous-failgrab.mp4")),
                                         &code, m_rect, 1.0));
        QTest::qWait(400);
        qputenv("TAVO_TEST_CAPTURE", "failgrab");
        QTRY_COMPARE(closed.count(), 1);
        QTest::qWait(300);
        recorder->stopRecording();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.isNull(), 15000);
        hub.settings()->setAllowContinuousRecord(false);
    }
};

QTEST_MAIN(TestWaylandRecorder)
#include "tst_waylandrecorder.moc"
