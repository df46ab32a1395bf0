// Memory of the continuous recorder over a long run against the ffmpeg
// program recording the same screen in the same run, and the GUI loop's
// longest stall while the recorder saves its ring.
//
//   bench_continuousrecorder [seconds]     (DISPLAY must be set; default 600)
//
// A window changes its whole picture 30 times a second on the first screen.
// The recorder (ContinuosRecorder, x11grab at 30 fps, the whole screen)
// runs in a process of its own for the given time; every 10 s this program
// samples its resident set (VmRSS) and the recorder reports the bytes its
// packet buffer holds (the floor no recorder can go below). At the end the
// recorder saves its ring asynchronously while a 5 ms timer on its GUI
// thread measures the longest gap. Then "ffmpeg -f x11grab -framerate 30
// ... -c:v libx264 -preset ultrafast" records the same area for the same
// time, sampled the same way. Reported: the samples, the slope of each
// resident set once the ring is full (after 150 s, least squares, MiB per
// minute), CPU in cores, and the ratios.
#include "core/globals.h"
#include "core/settings.h"
#include "recording/continuosrecorder.h"
#include "recording/packetbuffer.h"
#include "recording/screenshotencoder.h"

#include "recordingbench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

constexpr int sampleSeconds = 10;
constexpr int ringFullSeconds = 150;

int fail(const QString &what)
{
    std::fprintf(stderr, "bench_continuousrecorder: %s\n", qPrintable(what));
    return 1;
}

// A picture that changes everywhere every frame: moving bands and a counter.
class ChangingWindow : public QWidget
{
public:
    ChangingWindow()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_frame;
            update();
        });
        m_timer.start(33);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int x = 0; x < width(); x += 64)
            painter.fillRect(x, 0, 64, height(),
                             QColor::fromHsv((x / 64 * 17 + m_frame * 3) % 360, 120, 220));
        QFont font = painter.font();
        font.setPixelSize(96);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_frame));
    }

private:
    QTimer m_timer;
    int m_frame = 0;
};

// The recorder's process: prints "buffer <bytes>" every 10 s and, at the
// end, "stall <ms>" and "saved <result>".
int record(int argc, char **argv, const QString &file, int seconds)
{
    QApplication app(argc, argv);
    RecordingBench::useX11GrabAt30();
    auto *recorder = new ContinuosRecorder;
    int code = 0;
    if (!recorder->startRecording(file, &code, QRect(), 1.0))
        return 2;
    ScreenshotEncoder *encoder = recorder->encoder();
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, &app, [encoder] {
        qint64 bytes = 0;
        QMetaObject::invokeMethod(
            encoder, [encoder, &bytes] { bytes = encoder->packetBuffer().bytes(); },
            Qt::BlockingQueuedConnection);
        std::printf("buffer %lld\n", bytes);
        std::fflush(stdout);
    });
    report.start(sampleSeconds * 1000);

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &app,
                     [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
    int result = -1;
    QObject::connect(recorder, &ContinuosRecorder::saveFinished, &app,
                     [&](ContinuosRecorder::SaveResult saved) {
                         result = int(saved);
                         if (saved != ContinuosRecorder::Saved) {
                             std::printf("stall %lld\nsaved %d\n", longestGap, result);
                             std::fflush(stdout);
                             app.exit(4);
                         }
                     });
    QObject::connect(recorder, &QObject::destroyed, &app, [&] {
        tick.stop();
        std::printf("stall %lld\nsaved %d\n", longestGap, result);
        std::fflush(stdout);
        app.quit();
    });
    QTimer::singleShot(seconds * 1000, &app, [&] {
        report.stop();
        sinceTick.start();
        tick.start(5);
        recorder->save();
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--changing") == 0)
        return RecordingBench::showWindow<ChangingWindow>(argc, argv);
    if (argc > 3 && qstrcmp(argv[1], "--record") == 0)
        return record(argc, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));

    const int seconds = argc > 1 ? qMax(20, std::atoi(argv[1])) : 600;
    QTemporaryDir dir;
    RecordingBench::Scene scene;
    QString error;
    if (!RecordingBench::prepare(dir, "--changing", &scene, &error))
        return fail(error);
    const QByteArray &display = scene.display;
    const QByteArray &size = scene.size;

    const QString ownFile = dir.filePath(QStringLiteral("continuous.mp4"));
    const QString ffmpegFile = dir.filePath(QStringLiteral("ffmpeg.mp4"));
    const RecordingBench::ChildRun own = RecordingBench::run(
        RecordingBench::selfPath(),
        {"--record", ownFile.toLocal8Bit(), QByteArray::number(seconds)}, sampleSeconds);
    const RecordingBench::ChildRun ffmpeg = RecordingBench::run(
        RecordingBench::ffmpegProgram,
        RecordingBench::ffmpegArguments(size, display, seconds, ffmpegFile.toLocal8Bit()),
        sampleSeconds);
    RecordingBench::stop(scene.windowPid);
    if (!own.ok)
        return fail(QStringLiteral("the recorder failed"));
    if (!ffmpeg.ok)
        return fail(QStringLiteral("ffmpeg failed"));

    QList<double> buffer;
    QByteArray stall = "?", saved = "?";
    for (const QByteArray &line : own.output) {
        if (line.startsWith("buffer "))
            buffer << line.mid(7).toDouble() / (1024 * 1024);
        else if (line.startsWith("stall "))
            stall = line.mid(6);
        else if (line.startsWith("saved "))
            saved = line.mid(6);
    }
    std::printf("%s at 30 fps for %d s of a changing window; samples every %d s\n",
                size.constData(), seconds, sampleSeconds);
    std::printf("%8s %14s %14s %12s\n", "s", "recorder MiB", "buffer MiB", "ffmpeg MiB");
    for (int i = 0; i < own.samples.size(); ++i) {
        std::printf("%8.0f %14.1f %14.1f %12.1f\n", own.samples[i].seconds, own.samples[i].rssMiB,
                    i < buffer.size() ? buffer[i] : -1.0,
                    i < ffmpeg.samples.size() ? ffmpeg.samples[i].rssMiB : -1.0);
    }
    const double ownCores = own.cpuSeconds / own.wallSeconds;
    const double ffmpegCores = ffmpeg.cpuSeconds / ffmpeg.wallSeconds;
    std::printf("slope after %d s (MiB/min): recorder %.2f, ffmpeg %.2f\n", ringFullSeconds,
                RecordingBench::slope(own.samples, ringFullSeconds),
                RecordingBench::slope(ffmpeg.samples, ringFullSeconds));
    std::printf("peak MiB: recorder %.1f, ffmpeg %.1f, ratio %.2f\n", own.peakMiB, ffmpeg.peakMiB,
                own.peakMiB / ffmpeg.peakMiB);
    std::printf("cores: recorder %.2f, ffmpeg %.2f, ratio %.2f\n", ownCores, ffmpegCores,
                ownCores / ffmpegCores);
    std::printf("save of the ring: result %s (0 = saved), longest GUI loop gap %s ms\n",
                saved.constData(), stall.constData());
    return 0;
}
