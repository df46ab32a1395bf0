#include "../common/mappedlibrary.h"
#include "capture_frame/recordsbuttonmenu.h"
#include "platform/media/medialibrary.h"
#include "platform/media/mediaplayer.h"
#include "platform/media/mediarenderer.h"
#include "recording/voicerecorderdevice.h"

#include "mediatools.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The program's sound and video library lives in lib/libtavo_media.so
// beside it and is loaded by its first use: this test sits beside the built
// tavo and links no library of its own, as the program.
class TestMediaLibrary : public QObject
{
    Q_OBJECT

private slots:
    void firstUseLoadsTheLibrary();
    void playsThroughTheLibrary();
};

void TestMediaLibrary::firstUseLoadsTheLibrary()
{
    QVERIFY(!isMapped("libQt5Multimedia.so"));
    QVERIFY(!MediaLibrary::isLoaded());
    // The records bar's microphone list is the program's first use.
    RecordsButtonMenu::systemDevices();
    QVERIFY(MediaLibrary::isLoaded());
    QVERIFY(isMapped("libQt5Multimedia.so"));
    QString error;
    QVERIFY(MediaLibrary::module(&error));
    QVERIFY(error.isEmpty());
    // A voice recorder of the library: stopped, with nothing to report.
    QtVoiceRecorderDevice recorder;
    QCOMPARE(recorder.state(), VoiceRecorderDevice::StoppedState);
    QVERIFY(recorder.errorString().isEmpty());
}

void TestMediaLibrary::playsThroughTheLibrary()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString clip = dir.filePath("red.mp4");
    QVERIFY(mediatools::makeClip(clip, "color=c=red:s=64x64:r=25:d=1",
                                 {"-c:v", "libx264", "-pix_fmt", "yuv420p"}));

    MediaPlayer player;
    MediaRenderer renderer;
    player.setRenderer(&renderer);
    QSignalSpy started(&player, &MediaPlayer::started);
    QSignalSpy stopped(&player, &MediaPlayer::stopped);
    QSignalSpy errors(&player, &MediaPlayer::error);
    player.setFile(clip);
    player.play();
    QVERIFY(started.wait(30000));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QImage frame = renderer.frame();
            return !frame.isNull() && frame.pixelColor(32, 32).red() > 180;
        },
        30000));
    QVERIFY(stopped.wait(30000));
    QCOMPARE(errors.count(), 0);
}

QTEST_MAIN(TestMediaLibrary)
#include "tst_medialibrary.moc"
