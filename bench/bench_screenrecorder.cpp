// CPU and peak memory of the screen recorder against the ffmpeg program
// recording the same display in the same run.
//
//   bench_screenrecorder [seconds]     (DISPLAY must be set; default 20)
//
// A window scrolls a pattern of bands and text over the whole first screen
// (1920 x 1080 on the test display) at 60 Hz. Then, one after the other,
// each for the given time: the recorder (NativeScreenRecorder, x11grab at
// 30 fps, the whole screen) in a process of its own, and "ffmpeg -f x11grab
// -framerate 30 ... -c:v libx264 -preset ultrafast" of the same area, and
// ffmpeg again with the recorder's own encoder settings.
// Reported per process, from wait4: CPU in cores (user + system time over
// the wall time of the run), peak resident set (ru_maxrss), the frames that
// the file holds, and the recorder's ratios to ffmpeg.
#include "core/globals.h"
#include "core/settings.h"
#include "recording/nativescreenrecorder.h"

#include "recordingbench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

const char *ffprobeProgram = "/usr/bin/ffprobe";

int fail(const QString &what)
{
    std::fprintf(stderr, "bench_screenrecorder: %s\n", qPrintable(what));
    return 1;
}

// Coloured bands with lines of text that move up by 4 pixels a frame, as a
// page does while one scrolls through it.
class ScrollWindow : public QWidget
{
public:
    ScrollWindow()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_offset += 4;
            update();
        });
        m_timer.start(16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int band = 36;
        const int first = m_offset / band;
        for (int row = first; (row - first) * band - m_offset % band < height(); ++row) {
            const int y = (row - first) * band - m_offset % band;
            painter.fillRect(0, y, width(), band, QColor::fromHsv((row * 23) % 360, 90, 235));
            painter.drawText(
                16, y + 24,
                QStringLiteral("Line %1 of a long page that scrolls past the recorder, "
                               "with text to keep the encoder busy")
                    .arg(row));
        }
    }

private:
    QTimer m_timer;
    int m_offset = 0;
};

// Records the primary screen for the given seconds; 0 when the file is
// complete.
int record(int argc, char **argv, const QString &file, int seconds)
{
    QApplication app(argc, argv);
    RecordingBench::useX11GrabAt30();
    Globals::instance().setAllowMovingVideorecFrame(false);
    NativeScreenRecorder recorder;
    recorder.setFollowsFrame(false); // no frame to follow: it captures at once
    bool complete = false;
    QObject::connect(&recorder, &NativeScreenRecorder::recordingFinished, &app, [&](bool done) {
        complete = done;
        app.quit();
    });
    int code = 0;
    if (!recorder.startRecording(QGuiApplication::primaryScreen()->geometry(), file, &code, 1.0))
        return 2;
    QTimer::singleShot(seconds * 1000, &recorder, &NativeScreenRecorder::stopRecording);
    app.exec();
    std::printf("recorder: %lld frames dropped in hand-over, %lld left out by the composer (first "
                "and late), "
                "%lld grabs with the picture before still held\n",
                qlonglong(recorder.droppedInFlight()), qlonglong(recorder.skippedFrames()),
                qlonglong(recorder.grabsWithPictureHeld()));
    return complete ? 0 : 3;
}

int frames(const QString &file)
{
    QProcess probe;
    probe.start(QString::fromLatin1(ffprobeProgram),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_packets"),
                 QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                 QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_packets"),
                 QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    probe.waitForFinished(60000);
    return probe.readAllStandardOutput().trimmed().toInt();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--scroll") == 0)
        return RecordingBench::showWindow<ScrollWindow>(argc, argv);
    if (argc > 3 && qstrcmp(argv[1], "--record") == 0)
        return record(argc, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));

    const int seconds = argc > 1 ? qMax(5, std::atoi(argv[1])) : 20;
    QTemporaryDir dir;
    RecordingBench::Scene scene;
    QString error;
    if (!RecordingBench::prepare(dir, "--scroll", &scene, &error))
        return fail(error);
    const QByteArray &display = scene.display;
    const QByteArray &size = scene.size;

    const QString ownFile = dir.filePath(QStringLiteral("recorder.mp4"));
    const QString ffmpegFile = dir.filePath(QStringLiteral("ffmpeg.mp4"));
    const RecordingBench::ChildRun own
        = RecordingBench::run(RecordingBench::selfPath(),
                              {"--record", ownFile.toLocal8Bit(), QByteArray::number(seconds)});
    const RecordingBench::ChildRun ffmpeg = RecordingBench::run(
        RecordingBench::ffmpegProgram,
        RecordingBench::ffmpegArguments(size, display, seconds, ffmpegFile.toLocal8Bit()));
    const QString likeFile = dir.filePath(QStringLiteral("ffmpeg-like-recorder.mp4"));
    const RecordingBench::ChildRun like = RecordingBench::run(
        RecordingBench::ffmpegProgram,
        RecordingBench::ffmpegArguments(size, display, seconds, likeFile.toLocal8Bit(),
                                        RecordingBench::Encoding::LikeRecorder));
    RecordingBench::stop(scene.windowPid);
    if (!own.ok)
        return fail(QStringLiteral("the recorder failed"));
    if (!ffmpeg.ok || !like.ok)
        return fail(QStringLiteral("ffmpeg failed"));
    for (const QByteArray &line : own.output)
        std::printf("%s\n", line.constData());

    const double ownCores = own.cpuSeconds / own.wallSeconds;
    const double ffmpegCores = ffmpeg.cpuSeconds / ffmpeg.wallSeconds;
    const double likeCores = like.cpuSeconds / like.wallSeconds;
    std::printf("%s at 30 fps for %d s of a scrolling window\n", size.constData(), seconds);
    std::printf("%-10s %8s %8s %10s %8s\n", "", "wall s", "cores", "peak MiB", "frames");
    std::printf("%-10s %8.1f %8.2f %10.1f %8d\n", "recorder", own.wallSeconds, ownCores,
                own.peakMiB, frames(ownFile));
    std::printf("%-10s %8.1f %8.2f %10.1f %8d\n", "ffmpeg", ffmpeg.wallSeconds, ffmpegCores,
                ffmpeg.peakMiB, frames(ffmpegFile));
    std::printf("%-10s %8.1f %8.2f %10.1f %8d   (ffmpeg with the recorder's encoder settings)\n",
                "ffmpeg-like", like.wallSeconds, likeCores, like.peakMiB, frames(likeFile));
    std::printf("recorder / ffmpeg: CPU %.2f, peak memory %.2f\n", ownCores / ffmpegCores,
                own.peakMiB / ffmpeg.peakMiB);
    std::printf("recorder / ffmpeg-like: CPU %.2f, peak memory %.2f\n", ownCores / likeCores,
                own.peakMiB / like.peakMiB);
    return 0;
}
