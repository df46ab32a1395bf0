#include "recording/microphonebackend.h"
#include "recording/screenshotencoder.h"

#include "core/globals.h"
#include "core/settings.h"

#include "mediatools.h"
#include "microphonefixture.h"
#include "testneeds.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Records a real PulseAudio input of the test PipeWire daemon: the monitor
// of a null sink that pacat plays a tone into.
class TestMicrophonePulse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void recordsTheMonitorOfATone();

private:
    QString m_sink;
    QString m_module;
    QProcess m_player;
};

void TestMicrophonePulse::initTestCase()
{
    const QString server = qEnvironmentVariable("PULSE_SERVER");
    TAVO_NEED(server.startsWith("unix:") && QFileInfo::exists(server.mid(5)),
              "the PulseAudio server of the test PipeWire daemon");
    const QString pactl = QStandardPaths::findExecutable("pactl");
    const QString pacat = QStandardPaths::findExecutable("pacat");
    QVERIFY2(!pactl.isEmpty() && !pacat.isEmpty(),
             "pulseaudio-utils is installed by scripts/install-deps");

    m_sink = QStringLiteral("tavo_tone_%1").arg(QCoreApplication::applicationPid());
    m_module = QString::fromLatin1(
        mediatools::run(pactl, {"load-module", "module-null-sink", "sink_name=" + m_sink})
            .trimmed());
    QVERIFY2(!m_module.isEmpty(), "the null sink could not be made");

    // Eight seconds of a 440 Hz tone, played in real time.
    QByteArray tone;
    const int rate = 44100;
    for (int i = 0; i < rate * 8; ++i) {
        const auto sample = qint16(std::lround(16000 * std::sin(2 * M_PI * 440.0 * i / rate)));
        tone.append(reinterpret_cast<const char *>(&sample), 2);
        tone.append(reinterpret_cast<const char *>(&sample), 2);
    }
    m_player.start(pacat,
                   {"--playback", "--device=" + m_sink, "--format=s16le", "--rate=44100",
                    "--channels=2", "--latency-msec=50"});
    QVERIFY(m_player.waitForStarted());
    m_player.write(tone);
}

void TestMicrophonePulse::cleanupTestCase()
{
    if (m_player.state() != QProcess::NotRunning) {
        m_player.kill();
        m_player.waitForFinished();
    }
    if (!m_module.isEmpty())
        mediatools::run(QStandardPaths::findExecutable("pactl"), {"unload-module", m_module});
}

void TestMicrophonePulse::recordsTheMonitorOfATone()
{
    const QString monitor = m_sink + ".monitor";
    auto backend = std::make_shared<QtMicrophoneBackend>();
    QVERIFY2(backend->inputDevices().contains(monitor),
             qPrintable(backend->inputDevices().join(", ")));
    QVERIFY(backend->isFormatSupported(monitor, backend->recordingFormat()));

    Settings *settings = Globals::instance().settings();
    settings->setUseAudioDevice(true);
    settings->setLastAudioDevice(monitor);
    QTemporaryDir dir;
    const QString file = dir.filePath("pulse.mp4");
    ScreenshotEncoder encoder;
    encoder.setMicrophoneBackend(backend);
    QSignalSpy errors(&encoder, &ScreenshotEncoder::error);
    QSignalSpy finished(&encoder, &ScreenshotEncoder::finished);
    QVERIFY(encoder.start(QSize(32, 32), file, 10));
    microphonefixture::recordRealTime(encoder, 300, 2.0);
    encoder.stop();
    QCOMPARE(errors.count(), 0);
    QCOMPARE(finished.at(0).at(0).toBool(), true);

    const QJsonArray streams = mediatools::probe(file).value("streams").toArray();
    QCOMPARE(streams.size(), 2);
    QCOMPARE(streams.at(1).toObject().value("codec_name").toString(), QStringLiteral("aac"));
    const double sound = microphonefixture::streamDuration(file, "a:0");
    QVERIFY2(sound > 1.5, qPrintable(QString::number(sound)));
    const double level = microphonefixture::soundLevel(file);
    QVERIFY2(level > 0.1, qPrintable(QString::number(level)));
}

// Qt 5.15's PulseAudio engine, a static object of its plug-in, disconnects
// its context at exit without the lock of its main-loop thread, which then
// runs over the same events: now and then the process aborts in libpulse
// after every test has passed. The results are written when qExec returns,
// so the process ends there, without the static objects' teardown.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMicrophonePulse test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int failures = QTest::qExec(&test, argc, argv);
    std::fflush(nullptr);
    std::_Exit(failures == 0 ? 0 : 1);
}

#include "tst_microphonepulse.moc"
