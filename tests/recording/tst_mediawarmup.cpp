#include "../common/mappedlibrary.h"
#include "platform/media/medialibrary.h"
#include "recording/mediawarmup.h"
#include "recording/recordaudiobase.h"

#include <QApplication>
#include <QDir>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <thread>

// The sound and video library and GStreamer get ready on the warm-up's
// thread; a voice recorder made meanwhile waits for it without the GUI
// thread waiting. The program sits beside the built tavo and loads
// lib/libtavo_media.so as tavo does.
class TestMediaWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void startsGStreamerOffTheGuiThread();
    void finishWaitsAndReportsOnce();

private:
    static QStringList registryFiles()
    {
        const QDir folder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                          + QStringLiteral("/gstreamer-1.0"));
        return folder.entryList({QStringLiteral("registry.*.bin")}, QDir::Files);
    }
};

void TestMediaWarmUp::startsGStreamerOffTheGuiThread()
{
    QVERIFY(!MediaLibrary::isLoaded());
    QVERIFY(!isMapped("/libgstreamer-1.0.so"));
    QVERIFY(registryFiles().isEmpty());

    MediaWarmUp &warmUp = MediaWarmUp::shared();
    QSemaphore gate;
    std::thread::id worker;
    warmUp.setBeforeWork([&] {
        worker = std::this_thread::get_id();
        gate.acquire();
    });
    QSignalSpy finished(&warmUp, &MediaWarmUp::finished);
    warmUp.start();
    QVERIFY(warmUp.isRunning());

    // Made while the warm-up is held: no recorder yet, and neither the
    // library nor GStreamer started on this thread.
    RecordAudioBase early;
    QSignalSpy started(&early, &RecordAudioBase::micStarted);
    early.micStart();
    QCOMPARE(started.count(), 0);
    QVERIFY(!early.isRecording());
    QVERIFY(early.filePath().isEmpty());
    QVERIFY(!isMapped("/libgstreamer-1.0.so"));
    QVERIFY(registryFiles().isEmpty());

    gate.release();
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(warmUp.isFinished());
    QVERIFY(worker != std::this_thread::get_id());
    QVERIFY(isMapped("/libgstreamer-1.0.so"));
    QCOMPARE(registryFiles().size(), 1);

    // The early recorder has its recorder now, and chose its encoding as one
    // made after the warm-up does.
    RecordAudioBase late;
    QVERIFY(!early.isRecording());
    QVERIFY(!late.fileExtension().isEmpty());
    QCOMPARE(early.fileExtension(), late.fileExtension());
    QtVoiceRecorderDevice device;
    QVERIFY(device.isReady());
    QVERIFY(!device.supportedAudioCodecs().isEmpty());
    QVERIFY(device.errorString().isEmpty());
}

void TestMediaWarmUp::finishWaitsAndReportsOnce()
{
    // Quit while the warm-up runs: finish() waits for the thread and reports
    // at once; the thread's own report, queued meanwhile, adds nothing.
    MediaWarmUp warmUp;
    QSemaphore gate;
    warmUp.setBeforeWork([&] { gate.acquire(); });
    QSignalSpy finished(&warmUp, &MediaWarmUp::finished);
    warmUp.start();
    warmUp.start();
    gate.release();
    warmUp.finish();
    QCOMPARE(finished.count(), 1);
    QVERIFY(warmUp.isFinished());
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 1);
    // Never started: finish() has nothing to wait for nor to report.
    MediaWarmUp idle;
    QSignalSpy idleFinished(&idle, &MediaWarmUp::finished);
    idle.finish();
    QCOMPARE(idleFinished.count(), 0);
    QVERIFY(!idle.isFinished());
}

QTEST_MAIN(TestMediaWarmUp)
#include "tst_mediawarmup.moc"
