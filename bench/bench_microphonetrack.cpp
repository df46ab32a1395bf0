// CPU time of the microphone thread while it records 10 s of a tone in real
// time with a 32x32 picture, against the ffmpeg program encoding the same
// 10 s of PCM with the same AAC settings in the same run, alternating for a
// few rounds. Prints each round, the medians and their ratio.
#include "core/globals.h"
#include "core/settings.h"
#include "recording/microphonebackend.h"
#include "recording/microphonetrack.h"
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

#include <algorithm>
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
    bool isFormatSupported(const QString &, const PcmFormat &) const override { return true; }
    std::unique_ptr<PcmSource> createSource(const QString &, const PcmFormat &) override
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

struct Figures
{
    double cpu = 0; // seconds of CPU
    double wall = 0; // seconds
};

// One recording of kSeconds with the microphone, on the encoder as the
// screen recorder uses it; the CPU of its microphone thread.
Figures recordOnce(const QByteArray &pcm, const QString &file, QTextStream &out)
{
    ScreenshotEncoder encoder;
    encoder.setMicrophoneBackend(std::make_shared<ToneDevice>(pcm));
    if (!encoder.start(QSize(32, 32), file, 10)) {
        out << "the encoder did not start\n";
        return {};
    }
    encoder.setStartTime(QDateTime::currentMSecsSinceEpoch());
    QImage picture(32, 32, QImage::Format_RGB32);
    QElapsedTimer clock;
    clock.start();
    Figures figures;
    for (int i = 0; clock.elapsed() < kSeconds * 1000; ++i) {
        picture.fill(QColor::fromHsv(i % 360, 200, 200));
        encoder.encode(i * 100, picture);
        figures.cpu = qMax(figures.cpu, threadSeconds("tavo-microphone"));
        QThread::msleep(100);
    }
    figures.wall = clock.elapsed() / 1000.0;
    encoder.stop();
    return figures;
}

// The ffmpeg program encoding the same PCM to AAC 256k with the given
// encoder options.
double peerOnce(const QString &raw, const QString &file, const QStringList &options)
{
    const double before = childSeconds();
    QProcess ffmpeg;
    ffmpeg.start(QStandardPaths::findExecutable("ffmpeg"),
                 QStringList {"-v", "error", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", raw,
                              "-c:a", "aac", "-b:a", "256k"}
                     + options + QStringList {"-f", "mp4", "-y", file});
    ffmpeg.waitForFinished(-1);
    return childSeconds() - before;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

// Usage: bench_microphonetrack [rounds]; each round records kSeconds and
// runs the peer once, alternating.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    const QByteArray pcm = tone(kSeconds + 1);
    QTemporaryDir dir;
    QFile raw(dir.filePath("tone.raw"));
    raw.open(QIODevice::WriteOnly);
    raw.write(pcm.left(kRate * kSeconds * 4));
    raw.close();

    Settings *settings = Globals::instance().settings();
    settings->setUseAudioDevice(true);
    settings->setLastAudioDevice("tone");
    QVector<double> shares;
    QVector<double> peers;
    QVector<double> ratios;
    QVector<double> defaults;
    const QStringList same = MicrophoneTrack::encoderOptionArguments();
    out << "track's encoder options: " << (same.isEmpty() ? "(none)" : same.join(' ')) << "\n";
    for (int round = 0; round < rounds; ++round) {
        const Figures track = recordOnce(pcm, dir.filePath("bench.mp4"), out);
        const double peer = peerOnce(raw.fileName(), dir.filePath("peer.mp4"), same);
        const double plain = peerOnce(raw.fileName(), dir.filePath("plain.mp4"), {});
        if (track.wall <= 0 || peer <= 0)
            return 1;
        const double share = 100 * track.cpu / track.wall;
        shares << share;
        peers << peer;
        defaults << plain;
        ratios << track.cpu / peer;
        out << QString("round %1: microphone thread %2 s CPU over %3 s (%4 % of a core); "
                       "ffmpeg program, same %5 s of sound and options: %6 s CPU (ratio %7); "
                       "with the encoder's defaults: %8 s\n")
                   .arg(round + 1)
                   .arg(track.cpu, 0, 'f', 3)
                   .arg(track.wall, 0, 'f', 2)
                   .arg(share, 0, 'f', 2)
                   .arg(kSeconds)
                   .arg(peer, 0, 'f', 3)
                   .arg(track.cpu / peer, 0, 'f', 2)
                   .arg(plain, 0, 'f', 3);
        out.flush();
    }
    out << QString("median: microphone thread %1 % of a core; ffmpeg program %2 s CPU "
                   "(%3 % of a core for the same sound), with defaults %4 s; ratio %5\n")
               .arg(median(shares), 0, 'f', 2)
               .arg(median(peers), 0, 'f', 3)
               .arg(100 * median(peers) / kSeconds, 0, 'f', 2)
               .arg(median(defaults), 0, 'f', 3)
               .arg(median(ratios), 0, 'f', 2);
    return 0;
}
