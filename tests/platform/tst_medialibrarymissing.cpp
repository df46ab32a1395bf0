#include "capture_frame/recordsbuttonmenu.h"
#include "platform/media/medialibrary.h"
#include "platform/media/mediaplayer.h"
#include "recording/microphonebackend.h"
#include "recording/recordaudiobase.h"
#include "recording/voicerecorderdevice.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// A program folder without its sound and video library: the load fails
// with one log line, and each feature says so instead of crashing.
class TestMediaLibraryMissing : public QObject
{
    Q_OBJECT

private slots:
    void loadFailsOnceWithALogLine();
    void playerReportsTheFailure();
    void voiceMessageDoesNotStart();
    void noMicrophones();
};

void TestMediaLibraryMissing::loadFailsOnceWithALogLine()
{
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^MediaLibrary: no sound and video library: .*"
                                            "libtavo_media\\.so"));
    QString error;
    QVERIFY(!MediaLibrary::module(&error));
    QVERIFY2(error.startsWith("no sound and video library"), qPrintable(error));
    QVERIFY(!MediaLibrary::isLoaded());
    // Not tried again: no second line (an unexpected one would show in the
    // log, an ignored one that does not come fails the test).
    QString again;
    QVERIFY(!MediaLibrary::module(&again));
    QCOMPARE(again, error);
}

void TestMediaLibraryMissing::playerReportsTheFailure()
{
    QString failure;
    MediaLibrary::module(&failure);
    MediaPlayer player;
    QSignalSpy errors(&player, &MediaPlayer::error);
    QSignalSpy started(&player, &MediaPlayer::started);
    player.setFile(QDir::temp().filePath("clip.mp4"));
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), failure);
    player.play();
    QTRY_COMPARE(errors.count(), 2);
    QCOMPARE(errors.at(1).at(0).toString(), failure);
    QCOMPARE(player.state(), PlayerState::Stopped);
    QCOMPARE(started.count(), 0);
    QCOMPARE(player.duration(), 0);
    // A player that goes while its file "loads" takes its stand-in along.
    auto *loading = new MediaPlayer;
    loading->setFile(QDir::temp().filePath("other.mp4"));
    delete loading;
    QTest::qWait(10);
}

void TestMediaLibraryMissing::voiceMessageDoesNotStart()
{
    QString failure;
    MediaLibrary::module(&failure);
    auto *device = new QtVoiceRecorderDevice;
    QVERIFY(device->supportedAudioCodecs().isEmpty());
    QCOMPARE(device->errorString(), failure);
    RecordAudioBase voice(nullptr, device);
    QCOMPARE(voice.fileExtension(), QString("wav"));
    QSignalSpy started(&voice, &RecordAudioBase::micStarted);
    voice.micStart();
    QVERIFY(!voice.isRecording());
    QCOMPARE(started.count(), 0);
    // The name claimed for the recording is given back.
    QVERIFY(!voice.filePath().isEmpty());
    QVERIFY(!QFile::exists(voice.filePath()));
}

void TestMediaLibraryMissing::noMicrophones()
{
    QtMicrophoneBackend backend;
    QVERIFY(backend.inputDevices().isEmpty());
    QVERIFY(backend.defaultInputDevice().isEmpty());
    QVERIFY(!backend.isFormatSupported(QStringLiteral("default"), backend.recordingFormat()));
    QVERIFY(!backend.createSource(QStringLiteral("default"), backend.recordingFormat()));
    const auto devices = RecordsButtonMenu::systemDevices();
    QVERIFY(devices.first.name.isEmpty());
    QVERIFY(devices.second.isEmpty());
}

QTEST_MAIN(TestMediaLibraryMissing)
#include "tst_medialibrarymissing.moc"
