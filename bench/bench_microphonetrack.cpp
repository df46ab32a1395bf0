// CPU time of the microphone thread while it records 10 s of a tone in real
// time with a 32x32 picture, against the ffmpeg program encoding the same
// 10 s of PCM to AAC at the same bit rate in the same run. Prints both and
// their ratio.
#include "core/globals.h"
#include "core/settings.h"
#include "recording/microphonebackend.h"
#include "recording/screenshotencoder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cmath>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 10;

QByteArray tone(int seconds)
{
    QByteArray pcm;
    pcm.reserve(kRate * seconds * 4);
    for (int i = 0; i < kRate * seconds; ++i) {
        const auto sample = qint16(std::lround(12000 * std::sin(2 * M_PI * 440.0 * i / kRate)));
        pcm.append(reinterpret_cast<const char *>(&sample), 2);
        pcm.append(reinterpret_cast<const char *>(&sample), 2);
    }
    return pcm;
}

// Hands out the tone as fast as it would come from a device.
class TonePlayer : public PcmSource
{
public:
    explicit TonePlayer(QByteArray pcm)
        : m_pcm(std::move(pcm))
    { }
    bool start() override
    {
        m_clock.start();
        return true;
    }
    int error() const override { return 0; }
    int bufferSize() const override { return 0; }
    int periodSize() const override { return 0; }
    void stop() override { }
    QByteArray readAll() override
    {
        const qint64 due
            = qMin<qint64>(m_pcm.size(), m_clock.nsecsElapsed() * kRate / 1000000000 * 4);
        const QByteArray out = m_pcm.mid(int(m_given), int(due - m_given));
        m_given = due;
        return out;
    }

private:
    QByteArray m_pcm;
    QElapsedTimer m_clock;
    qint64 m_given = 0;
};

class ToneDevice : public MicrophoneBackend
{
public:
    explicit ToneDevice(QByteArray pcm)
        : m_pcm(std::move(pcm))
    { }
    QStringList inputDevices() const override { return {"tone"}; }
    QString defaultInputDevice() const override { return "tone"; }
    bool isFormatSupported(const QString &, const QAudioFormat &) const override { return true; }
    std::unique_ptr<PcmSource> createSource(const QString &, const QAudioFormat &) override
    {
        return std::make_unique<TonePlayer>(m_pcm);
    }

private:
    QByteArray m_pcm;
};

double threadSeconds(const QByteArray &name)
{
    const QStringList tasks = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile stat("/proc/self/task/" + task + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return double(fields.value(11).toLongLong() + fields.value(12).toLongLong())
            / sysconf(_SC_CLK_TCK);
    }
    return -1;
}

double childSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const QByteArray pcm = tone(kSeconds + 1);
    QTemporaryDir dir;

    Settings *settings = Globals::instance().settings();
    settings->setUseAudioDevice(true);
    settings->setLastAudioDevice("tone");
    ScreenshotEncoder encoder;
    encoder.setMicrophoneBackend(std::make_shared<ToneDevice>(pcm));
    if (!encoder.start(QSize(32, 32), dir.filePath("bench.mp4"), 10)) {
        out << "the encoder did not start\n";
        return 1;
    }
    encoder.setStartTime(QDateTime::currentMSecsSinceEpoch());
    QImage picture(32, 32, QImage::Format_RGB32);
    QElapsedTimer clock;
    clock.start();
    double microphone = 0;
    for (int i = 0; clock.elapsed() < kSeconds * 1000; ++i) {
        picture.fill(QColor::fromHsv(i % 360, 200, 200));
        encoder.encode(i * 100, picture);
        microphone = qMax(microphone, threadSeconds("tavo-microphone"));
        QThread::msleep(100);
    }
    const double wall = clock.elapsed() / 1000.0;
    encoder.stop();

    QFile raw(dir.filePath("tone.raw"));
    raw.open(QIODevice::WriteOnly);
    raw.write(pcm.left(kRate * kSeconds * 4));
    raw.close();
    const double before = childSeconds();
    QProcess ffmpeg;
    ffmpeg.start(QStandardPaths::findExecutable("ffmpeg"),
                 {"-v", "error", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", raw.fileName(),
                  "-c:a", "aac", "-b:a", "256k", "-f", "mp4", "-y", dir.filePath("peer.mp4")});
    ffmpeg.waitForFinished(-1);
    const double peer = childSeconds() - before;

    out << QString("microphone thread: %1 s CPU over %2 s (%3 % of a core)\n")
               .arg(microphone, 0, 'f', 3)
               .arg(wall, 0, 'f', 2)
               .arg(100 * microphone / wall, 0, 'f', 2);
    out << QString("ffmpeg program, same %1 s of sound: %2 s CPU\n")
               .arg(kSeconds)
               .arg(peer, 0, 'f', 3);
    out << QString("ratio thread / program: %1\n").arg(microphone / peer, 0, 'f', 2);
    return 0;
}
