#include "recording/screenshotencoder.h"

#include "core/globals.h"
#include "core/settings.h"

#include "encoderfixture.h"
#include "fakemicrophones.h"
#include "logcapture.h"
#include "mediatools.h"
#include "microphonefixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace microphonefixture;

namespace {

// Clock ticks of user and system time of this process's thread with that name.
qint64 threadTicks(const QByteArray &name)
{
    const QStringList tasks
        = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        // Fields after the name in parentheses: state is field 3, utime 14, stime 15.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.value(11).toLongLong() + fields.value(12).toLongLong();
    }
    return -1;
}

} // namespace

class TestEncoderMicrophone : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void recordsTheTone();
    void messagesForTheUser_data();
    void messagesForTheUser();
    void missingDeviceFallsBackToDefault();
    void neverInBufferMode();
    void threadStaysLight();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    std::shared_ptr<FakeMicrophones> m_microphones;
};

void TestEncoderMicrophone::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Settings *settings = Globals::instance().settings();
    settings->setUseAudioDevice(true);
    settings->setLastAudioDevice(QStringLiteral("mic"));
}

void TestEncoderMicrophone::init()
{
    m_microphones = std::make_shared<FakeMicrophones>();
}

void TestEncoderMicrophone::recordsTheTone()
{
    ScreenshotEncoder encoder;
    encoder.setMicrophoneBackend(m_microphones);
    QSignalSpy finished(&encoder, &ScreenshotEncoder::finished);
    QSignalSpy errors(&encoder, &ScreenshotEncoder::error);
    // The same encoder records the microphone again the second time.
    for (int round = 0; round < 2; ++round) {
        const QString file = path(QStringLiteral("tone-%1.mp4").arg(round));
        QVERIFY(encoder.start(QSize(32, 32), file, 10));
        // The microphone runs 600 ms before the first picture: none of it
        // may reach the file.
        recordRealTime(encoder, 600, 1.5);
        encoder.stop();
        QCOMPARE(finished.count(), round + 1);
        QCOMPARE(finished.last().at(0).toBool(), true);

        const QJsonArray streams = mediatools::probe(file).value("streams").toArray();
        QCOMPARE(streams.size(), 2);
        const QJsonObject audio = streams.at(1).toObject();
        QCOMPARE(audio.value("codec_name").toString(), QStringLiteral("aac"));
        QCOMPARE(audio.value("sample_rate").toString(), QStringLiteral("44100"));
        QCOMPARE(audio.value("channels").toInt(), 2);
        // The first decoded samples sit at 0, with the first picture (the
        // packets before them carry the encoder's priming).
        const QList<QJsonObject> frames = mediatools::frames(file, "a:0");
        QVERIFY(frames.size() > 10);
        QCOMPARE(frames.first().value("pts").toInt(), 0);
        const double video = streamDuration(file, "v:0");
        const double sound = streamDuration(file, "a:0");
        QVERIFY2(qAbs(sound - video) < 0.25,
                 qPrintable(QStringLiteral("sound %1 s, video %2 s").arg(sound).arg(video)));
        QVERIFY2(soundLevel(file) > 0.2, qPrintable(QString::number(soundLevel(file))));
    }
    QCOMPARE(m_microphones->opened(), QStringList({"mic", "mic"}));
    QCOMPARE(errors.count(), 0);
}

void TestEncoderMicrophone::messagesForTheUser_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("device drops the format") << "format"
                                             << "AudioFormat not supported!";
    QTest::newRow("chunk too big") << "chunk"
                                   << "Too big audio buffer";
    QTest::newRow("device refuses to open")
        << "open"
        << "Allow access to the microphone on this device, \nselect Change and make sure "
           "Microphone access for this device is turned on. Error 1";
}

void TestEncoderMicrophone::messagesForTheUser()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    if (fault == "format")
        m_microphones->formatChecksBeforeRefusal = 1; // the choice at start still passes
    else if (fault == "chunk")
        m_microphones->format.setSampleSize(64), m_microphones->format.setChannelCount(8);
    else
        m_microphones->startFails = true;

    const QString file = path(QStringLiteral("fault-%1.mp4").arg(fault));
    ScreenshotEncoder encoder;
    encoder.setMicrophoneBackend(m_microphones);
    QSignalSpy errors(&encoder, &ScreenshotEncoder::error);
    QSignalSpy finished(&encoder, &ScreenshotEncoder::finished);
    QVERIFY(encoder.start(QSize(32, 32), file, 10));
    QVERIFY(errors.wait(5000));
    QCOMPARE(errors.at(0).at(0).toString(), message);
    // The picture goes on without sound.
    encoderfixture::encodeFrames(encoder, QSize(32, 32), 10, 10);
    encoder.stop();
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(mediatools::frameCount(file, "v:0"), 10);
}

void TestEncoderMicrophone::missingDeviceFallsBackToDefault()
{
    m_microphones->devices = QStringList {"default-mic", "mute"};
    m_microphones->defaultDevice = "default-mic";
    m_microphones->refusingFormat = QStringList {"mute"};
    Settings *settings = Globals::instance().settings();
    const QStringList stored {"gone", "mute"};
    for (const QString &name : stored) {
        settings->setLastAudioDevice(name);
        ScreenshotEncoder encoder;
        encoder.setMicrophoneBackend(m_microphones);
        QVERIFY(encoder.start(QSize(32, 32), path("fallback-" + name + ".mp4"), 10));
        recordRealTime(encoder, 0, 0.3);
        encoder.stop();
    }
    settings->setLastAudioDevice(QStringLiteral("mic"));
    QCOMPARE(m_microphones->opened(), QStringList({"default-mic", "default-mic"}));

    // No default either: the recording has no sound.
    m_microphones->defaultDevice.clear();
    ScreenshotEncoder encoder;
    encoder.setMicrophoneBackend(m_microphones);
    const QString file = path("silent.mp4");
    QVERIFY(encoder.start(QSize(32, 32), file, 10));
    encoderfixture::encodeFrames(encoder, QSize(32, 32), 10, 5);
    encoder.stop();
    QCOMPARE(mediatools::probe(file).value("streams").toArray().size(), 1);
}

void TestEncoderMicrophone::neverInBufferMode()
{
    const QString file = path("buffer.mp4");
    ScreenshotEncoder encoder;
    encoder.setMicrophoneBackend(m_microphones);
    QVERIFY(encoder.start(QSize(32, 32), file, 10, nullptr, true));
    encoder.setStartTime(0);
    encoderfixture::encodeFrames(encoder, QSize(32, 32), 10, 30);
    QVERIFY(encoder.writeBufferedPackets());
    encoder.stop();
    QVERIFY(m_microphones->opened().isEmpty());
    QCOMPARE(mediatools::probe(file).value("streams").toArray().size(), 1);
}

void TestEncoderMicrophone::threadStaysLight()
{
    ScreenshotEncoder encoder;
    encoder.setMicrophoneBackend(m_microphones);
    QVERIFY(encoder.start(QSize(32, 32), path("light.mp4"), 10));
    const int next = recordRealTime(encoder, 0, 0.2);
    const qint64 before = threadTicks("tavo-microphone");
    QVERIFY(before >= 0);
    const int readsBefore = *m_microphones->reads;
    QElapsedTimer clock;
    clock.start();
    recordRealTime(encoder, 0, 3.0, next);
    const qint64 after = threadTicks("tavo-microphone");
    const int reads = *m_microphones->reads - readsBefore;
    const double seconds = clock.elapsed() / 1000.0;
    encoder.stop();
    const double share = double(after - before) / sysconf(_SC_CLK_TCK) / seconds;
    // The AAC encoder itself takes a few per cent (bench_microphonetrack has
    // the figure); a thread that spins instead of sleeping takes a core.
    QVERIFY2(share < 0.25, qPrintable(QStringLiteral("%1 % of a core").arg(share * 100)));
    // About one wake-up per encoder frame (43 a second), not one per 10 ms.
    QVERIFY2(reads / seconds < 60,
             qPrintable(QStringLiteral("%1 reads a second").arg(reads / seconds)));
}

QTEST_MAIN(TestEncoderMicrophone)
#include "tst_encodermicrophone.moc"
