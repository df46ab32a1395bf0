// CPU and peak memory of the screen recorder against the ffmpeg program
// recording the same display in the same run.
//
//   bench_screenrecorder [seconds]     (DISPLAY must be set; default 20)
//
// A window scrolls a pattern of bands and text over the whole first screen
// (1920 x 1080 on the test display) at 60 Hz. Then, one after the other,
// each for the given time: the recorder (NativeScreenRecorder, x11grab at
// 30 fps, the whole screen) in a process of its own, and "ffmpeg -f x11grab
// -framerate 30 ... -c:v libx264 -preset ultrafast" of the same area.
// Reported per process, from wait4: CPU in cores (user + system time over
// the wall time of the run), peak resident set (ru_maxrss), the frames that
// the file holds, and the recorder's ratios to ffmpeg.
#include "core/globals.h"
#include "core/settings.h"
#include "recording/nativescreenrecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char *ffmpegProgram = "/usr/bin/ffmpeg";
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
            painter.drawText(16, y + 24, QStringLiteral("Line %1 of a long page that scrolls past the recorder, "
                                                        "with text to keep the encoder busy")
                                             .arg(row));
        }
    }

private:
    QTimer m_timer;
    int m_offset = 0;
};

int scroll(int argc, char **argv)
{
    QApplication app(argc, argv);
    ScrollWindow window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    return app.exec();
}

// Records the primary screen for the given seconds; 0 when the file is
// complete.
int record(int argc, char **argv, const QString &file, int seconds)
{
    QApplication app(argc, argv);
    Settings *settings = Globals::instance().settings();
    settings->setScreenCaptureMethod(1);
    settings->setVideorecMaxFPS(30);
    Globals::instance().setAllowMovingVideorecFrame(false);
    QObject window; // no frame to follow: the recorder captures at once
    NativeScreenRecorder recorder(&window);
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
    std::printf("recorder: %lld frames dropped in hand-over\n", qlonglong(recorder.droppedInFlight()));
    return complete ? 0 : 3;
}

struct Run
{
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
};

Run measure(const QByteArray &program, const QList<QByteArray> &arguments)
{
    QVector<char *> argv;
    QList<QByteArray> all = QList<QByteArray>() << program << arguments;
    for (QByteArray &argument : all)
        argv << argument.data();
    argv << nullptr;
    Run run;
    QElapsedTimer wall;
    wall.start();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return run;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wallSeconds = wall.elapsed() / 1000.0;
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
                     + usage.ru_stime.tv_usec / 1e6;
    run.peakMiB = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

int frames(const QString &file)
{
    QProcess probe;
    probe.start(QString::fromLatin1(ffprobeProgram),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_packets"),
                 QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=nb_read_packets"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    probe.waitForFinished(60000);
    return probe.readAllStandardOutput().trimmed().toInt();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--scroll") == 0)
        return scroll(argc, argv);
    if (argc > 3 && qstrcmp(argv[1], "--record") == 0)
        return record(argc, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));

    const int seconds = argc > 1 ? qMax(5, std::atoi(argv[1])) : 20;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return fail(QStringLiteral("DISPLAY is not set"));
    if (!QFile::exists(QString::fromLatin1(ffmpegProgram)))
        return fail(QStringLiteral("no ffmpeg program"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    // The children keep their settings and logs in the temporary folder.
    qputenv("HOME", dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");

    QByteArray self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), size_t(self.size() - 1));
    if (length <= 0)
        return fail(QStringLiteral("cannot find this program"));
    self.truncate(int(length));

    const pid_t scroller = fork();
    if (scroller == 0) {
        char scrollArgument[] = "--scroll";
        char *scrollArgv[] = {self.data(), scrollArgument, nullptr};
        execv(scrollArgv[0], scrollArgv);
        _exit(127);
    }
    if (scroller < 0)
        return fail(QStringLiteral("cannot start the scrolling window"));
    sleep(2);

    // The size of the recorded area: the first screen, as the recorder takes it.
    QByteArray size = "1920x1080";
    {
        QProcess xdpy;
        xdpy.start(QStringLiteral("/usr/bin/xdpyinfo"), {});
        if (xdpy.waitForFinished(10000)) {
            for (const QByteArray &line : xdpy.readAllStandardOutput().split('\n')) {
                if (line.trimmed().startsWith("dimensions:")) {
                    size = line.simplified().split(' ').value(1, size);
                    break;
                }
            }
        }
    }

    const QString ownFile = dir.filePath(QStringLiteral("recorder.mp4"));
    const QString ffmpegFile = dir.filePath(QStringLiteral("ffmpeg.mp4"));
    const Run own = measure(self, {"--record", ownFile.toLocal8Bit(), QByteArray::number(seconds)});
    const Run ffmpeg = measure(ffmpegProgram,
                               {"-hide_banner", "-loglevel", "error", "-y", "-f", "x11grab", "-framerate", "30",
                                "-video_size", size, "-draw_mouse", "0", "-i", display, "-t",
                                QByteArray::number(seconds), "-c:v", "libx264", "-preset", "ultrafast",
                                "-pix_fmt", "yuv420p", ffmpegFile.toLocal8Bit()});
    kill(scroller, SIGTERM);
    waitpid(scroller, nullptr, 0);
    if (!own.ok)
        return fail(QStringLiteral("the recorder failed"));
    if (!ffmpeg.ok)
        return fail(QStringLiteral("ffmpeg failed"));

    const double ownCores = own.cpuSeconds / own.wallSeconds;
    const double ffmpegCores = ffmpeg.cpuSeconds / ffmpeg.wallSeconds;
    std::printf("%s at 30 fps for %d s of a scrolling window\n", size.constData(), seconds);
    std::printf("%-10s %8s %8s %10s %8s\n", "", "wall s", "cores", "peak MiB", "frames");
    std::printf("%-10s %8.1f %8.2f %10.1f %8d\n", "recorder", own.wallSeconds, ownCores, own.peakMiB,
                frames(ownFile));
    std::printf("%-10s %8.1f %8.2f %10.1f %8d\n", "ffmpeg", ffmpeg.wallSeconds, ffmpegCores, ffmpeg.peakMiB,
                frames(ffmpegFile));
    std::printf("recorder / ffmpeg: CPU %.2f, peak memory %.2f\n", ownCores / ffmpegCores,
                own.peakMiB / ffmpeg.peakMiB);
    return 0;
}
