#include "recording/audioconverter.h"
#include "recording/recordaudiobase.h"
#include "recording/voicerecorderdevice.h"

#include "mediatools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A recorder that, when stopped, leaves a prepared recording where it was
// told to write.
class FakeVoiceDevice : public VoiceRecorderDevice
{
public:
    FakeVoiceDevice(QStringList codecs, QString recording)
        : m_codecs(std::move(codecs))
        , m_recording(std::move(recording))
    { }

    QStringList supportedAudioCodecs() const override { return m_codecs; }
    void setEncodingSettings(const VoiceEncoding &settings) override { m_settings = settings; }
    void setOutputLocation(const QUrl &location) override { m_location = location; }
    void record() override
    {
        m_state = VoiceRecorderDevice::RecordingState;
        emit stateChanged(m_state);
    }
    void stop() override
    {
        if (m_state == VoiceRecorderDevice::StoppedState)
            return;
        const QString path = m_location.toLocalFile();
        QFile::remove(path);
        QFile::copy(m_recording, path);
        m_state = VoiceRecorderDevice::StoppedState;
        emit stateChanged(m_state);
    }
    VoiceRecorderDevice::State state() const override { return m_state; }
    QString errorString() const override { return QString(); }

    VoiceEncoding m_settings;

private:
    QStringList m_codecs;
    QString m_recording;
    QUrl m_location;
    VoiceRecorderDevice::State m_state = VoiceRecorderDevice::StoppedState;
};

} // namespace

class TestRecordAudioBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deliversOpusInOgg_data();
    void deliversOpusInOgg();
    void failedConversionDeliversTheRecording_data();
    void failedConversionDeliversTheRecording();
    void busyConverterDeliversTheRecording();
    void cancelLeavesNothing();
    void messagesInOneSecondStayApart();

private:
    QTemporaryDir m_dir;
    QString m_opus;
    QString m_wav;
};

void TestRecordAudioBase::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_opus = m_dir.filePath("fixture.ogg");
    m_wav = m_dir.filePath("fixture.wav");
    QVERIFY(mediatools::makeClip(m_opus, "sine=frequency=330:duration=1",
                                 {"-c:a", "libopus", "-f", "webm"}));
    QVERIFY(mediatools::makeClip(m_wav, "sine=frequency=330:duration=1", {"-c:a", "pcm_s16le"}));
    const QFileInfo folder(RecordAudioBase::recordingFolder());
    QVERIFY(folder.isDir());
    QCOMPARE(folder.permissions()
                 & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther
                    | QFile::ExeGroup | QFile::ExeOther),
             QFile::Permissions());
}

void TestRecordAudioBase::deliversOpusInOgg_data()
{
    QTest::addColumn<bool>("opus");
    QTest::newRow("recorder offers Opus") << true;
    QTest::newRow("WAV recording") << false;
}

void TestRecordAudioBase::deliversOpusInOgg()
{
    QFETCH(bool, opus);
    auto *device = new FakeVoiceDevice(opus ? QStringList {"audio/PCM", "audio/X-Opus"}
                                            : QStringList {"audio/pcm"},
                                       opus ? m_opus : m_wav);
    RecordAudioBase voice(nullptr, device);
    QCOMPARE(device->m_settings.codec, opus ? QString("audio/x-opus") : QString("audio/pcm"));
    QSignalSpy started(&voice, &RecordAudioBase::micStarted);
    QSignalSpy delivered(&voice, &RecordAudioBase::micAudioConvertFinished);
    voice.micStart();
    QCOMPARE(started.count(), 1);
    QVERIFY(voice.isRecording());
    const QString recorded = voice.filePath();
    QCOMPARE(QFileInfo(recorded).path(), RecordAudioBase::recordingFolder());
    QVERIFY(QFileInfo(recorded).fileName().startsWith("voice_message_"));
    QCOMPARE(QFileInfo(recorded).suffix(), opus ? QString("ogg") : QString("wav"));
    voice.micStop();
    QVERIFY(delivered.wait(30000));
    const QString file = delivered.at(0).at(0).toString();
    QCOMPARE(file,
             QFileInfo(recorded).path() + "/" + QFileInfo(recorded).completeBaseName() + ".ogg");
    QCOMPARE(QFile::exists(recorded), opus); // the WAV is gone, the Opus file replaced
    const QJsonObject info = mediatools::probe(file);
    QCOMPARE(info.value("format").toObject().value("format_name").toString(), QString("ogg"));
    QCOMPARE(info.value("streams").toArray().at(0).toObject().value("codec_name").toString(),
             QString("opus"));
    // Nothing of the conversion is left beside it.
    QCOMPARE(
        QDir(RecordAudioBase::recordingFolder()).entryList({"*converting*"}, QDir::Files).size(),
        0);
    QFile::remove(file);
}

void TestRecordAudioBase::failedConversionDeliversTheRecording_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("exit code 1") << "exit 1";
    QTest::newRow("no program") << QString();
}

void TestRecordAudioBase::failedConversionDeliversTheRecording()
{
    QFETCH(QString, program);
    QTemporaryDir programs;
    if (!program.isEmpty())
        QVERIFY(mediatools::writeScript(programs.filePath("ffmpeg"), program.toUtf8()));
    RecordAudioBase voice(nullptr, new FakeVoiceDevice({"audio/pcm"}, m_wav));
    voice.converter()->setProgramFolders({programs.path()});
    QSignalSpy delivered(&voice, &RecordAudioBase::micAudioConvertFinished);
    voice.micStart();
    voice.micStop();
    QVERIFY(delivered.wait(10000));
    QCOMPARE(delivered.count(), 1);
    QCOMPARE(delivered.at(0).at(0).toString(), voice.filePath());
    QVERIFY(QFile::exists(voice.filePath()));
    QFile::remove(voice.filePath());
}

void TestRecordAudioBase::busyConverterDeliversTheRecording()
{
    QTemporaryDir programs;
    QVERIFY(mediatools::writeScript(programs.filePath("ffmpeg"), "sleep 1; exit 1"));
    AudioConverter converter;
    converter.setProgramFolders({programs.path()});
    QSignalSpy finished(&converter, &AudioConverter::finished);
    QVERIFY(converter.startConverting(m_dir.filePath("first.wav")));
    QVERIFY(!converter.startConverting(m_dir.filePath("second.wav")));
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.at(0).at(0).toString(), m_dir.filePath("second.wav"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
    QCOMPARE(finished.at(1).at(0).toString(), m_dir.filePath("first.wav"));
}

void TestRecordAudioBase::cancelLeavesNothing()
{
    RecordAudioBase voice(nullptr, new FakeVoiceDevice({"audio/pcm"}, m_wav));
    QSignalSpy delivered(&voice, &RecordAudioBase::micAudioConvertFinished);
    voice.micStart();
    QVERIFY(voice.isRecording());
    voice.micCancel();
    QVERIFY(!QFile::exists(voice.filePath()));
    QTest::qWait(300);
    QCOMPARE(delivered.count(), 0);
}

void TestRecordAudioBase::messagesInOneSecondStayApart()
{
    QTemporaryDir programs;
    QVERIFY(mediatools::writeScript(programs.filePath("ffmpeg"), "exit 1"));
    RecordAudioBase voice(nullptr, new FakeVoiceDevice({"audio/pcm"}, m_wav));
    voice.converter()->setProgramFolders({programs.path()});
    QSignalSpy delivered(&voice, &RecordAudioBase::micAudioConvertFinished);
    QStringList files;
    for (int i = 0; i < 2; ++i) {
        voice.micStart();
        voice.micStop();
        QTRY_COMPARE_WITH_TIMEOUT(delivered.count(), i + 1, 10000);
        files << delivered.last().at(0).toString();
    }
    QVERIFY(files.at(0) != files.at(1));
    QVERIFY(QFile::exists(files.at(0)) && QFile::exists(files.at(1)));
    for (const QString &file : files)
        QFile::remove(file);
}

QTEST_MAIN(TestRecordAudioBase)
#include "tst_recordaudiobase.moc"
