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

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char *ffmpegProgram = "/usr/bin/ffmpeg";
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
            painter.fillRect(x, 0, 64, height(), QColor::fromHsv((x / 64 * 17 + m_frame * 3) % 360, 120, 220));
        QFont font = painter.font();
        font.setPixelSize(96);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_frame));
    }

private:
    QTimer m_timer;
    int m_frame = 0;
};

int changing(int argc, char **argv)
{
    QApplication app(argc, argv);
    ChangingWindow window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    return app.exec();
}

// The recorder's process: prints "buffer <bytes>" every 10 s and, at the
// end, "stall <ms>" and "saved <result>".
int record(int argc, char **argv, const QString &file, int seconds)
{
    QApplication app(argc, argv);
    Settings *settings = Globals::instance().settings();
    settings->setScreenCaptureMethod(1);
    settings->setVideorecMaxFPS(30);
    auto *recorder = new ContinuosRecorder;
    int code = 0;
    if (!recorder->startRecording(file, &code, QRect(), 1.0))
        return 2;
    ScreenshotEncoder *encoder = recorder->encoder();
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, &app, [encoder] {
        qint64 bytes = 0;
        QMetaObject::invokeMethod(
            encoder, [encoder, &bytes] { bytes = encoder->packetBuffer().bytes(); }, Qt::BlockingQueuedConnection);
        std::printf("buffer %lld\n", bytes);
        std::fflush(stdout);
    });
    report.start(sampleSeconds * 1000);

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        longestGap = qMax(longestGap, sinceTick.restart());
    });
    int result = -1;
    QObject::connect(recorder, &ContinuosRecorder::saveFinished, &app, [&](ContinuosRecorder::SaveResult saved) {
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

struct Sample
{
    double seconds;
    double rssMiB;
};

double rssMiB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

// MiB per minute, least squares over the samples from `from` seconds on.
double slope(const QVector<Sample> &samples, double from)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Sample &s : samples) {
        if (s.seconds < from)
            continue;
        const double x = s.seconds / 60;
        n += 1;
        sx += x;
        sy += s.rssMiB;
        sxx += x * x;
        sxy += x * s.rssMiB;
    }
    const double d = n * sxx - sx * sx;
    return n >= 2 && d != 0 ? (n * sxy - sx * sy) / d : 0;
}

struct Run
{
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
    QVector<Sample> samples;
    QList<QByteArray> output;
};

// Runs the program, sampling its resident set every 10 s; its standard
// output is collected line by line.
Run measure(const QByteArray &program, const QList<QByteArray> &arguments)
{
    QVector<char *> argv;
    QList<QByteArray> all = QList<QByteArray>() << program << arguments;
    for (QByteArray &argument : all)
        argv << argument.data();
    argv << nullptr;
    int pipeFds[2];
    Run run;
    if (pipe(pipeFds) != 0)
        return run;
    QElapsedTimer wall;
    wall.start();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(pipeFds[1]);
    if (pid < 0)
        return run;
    QFile out;
    out.open(pipeFds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    QThread *reader = QThread::create([&] {
        for (QByteArray line = out.readLine(); !line.isEmpty(); line = out.readLine())
            run.output << line.trimmed();
    });
    reader->start();
    int status = 0;
    rusage usage {};
    qint64 nextSample = sampleSeconds * 1000;
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0)
            return run;
        if (wall.elapsed() >= nextSample) {
            run.samples << Sample {wall.elapsed() / 1000.0, rssMiB(pid)};
            nextSample += sampleSeconds * 1000;
        }
        usleep(100000);
    }
    reader->wait();
    delete reader;
    run.wallSeconds = wall.elapsed() / 1000.0;
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
                     + usage.ru_stime.tv_usec / 1e6;
    run.peakMiB = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--changing") == 0)
        return changing(argc, argv);
    if (argc > 3 && qstrcmp(argv[1], "--record") == 0)
        return record(argc, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));

    const int seconds = argc > 1 ? qMax(20, std::atoi(argv[1])) : 600;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return fail(QStringLiteral("DISPLAY is not set"));
    if (!QFile::exists(QString::fromLatin1(ffmpegProgram)))
        return fail(QStringLiteral("no ffmpeg program"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    qputenv("HOME", dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");

    QByteArray self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), size_t(self.size() - 1));
    if (length <= 0)
        return fail(QStringLiteral("cannot find this program"));
    self.truncate(int(length));

    const pid_t window = fork();
    if (window == 0) {
        char changingArgument[] = "--changing";
        char *changingArgv[] = {self.data(), changingArgument, nullptr};
        execv(changingArgv[0], changingArgv);
        _exit(127);
    }
    if (window < 0)
        return fail(QStringLiteral("cannot start the changing window"));
    sleep(2);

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

    const QString ownFile = dir.filePath(QStringLiteral("continuous.mp4"));
    const QString ffmpegFile = dir.filePath(QStringLiteral("ffmpeg.mp4"));
    const Run own = measure(self, {"--record", ownFile.toLocal8Bit(), QByteArray::number(seconds)});
    const Run ffmpeg = measure(ffmpegProgram,
                               {"-hide_banner", "-loglevel", "error", "-y", "-f", "x11grab", "-framerate", "30",
                                "-video_size", size, "-draw_mouse", "0", "-i", display, "-t",
                                QByteArray::number(seconds), "-c:v", "libx264", "-preset", "ultrafast",
                                "-pix_fmt", "yuv420p", ffmpegFile.toLocal8Bit()});
    kill(window, SIGTERM);
    waitpid(window, nullptr, 0);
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
    std::printf("%s at 30 fps for %d s of a changing window; samples every %d s\n", size.constData(), seconds,
                sampleSeconds);
    std::printf("%8s %14s %14s %12s\n", "s", "recorder MiB", "buffer MiB", "ffmpeg MiB");
    for (int i = 0; i < own.samples.size(); ++i) {
        std::printf("%8.0f %14.1f %14.1f %12.1f\n", own.samples[i].seconds, own.samples[i].rssMiB,
                    i < buffer.size() ? buffer[i] : -1.0,
                    i < ffmpeg.samples.size() ? ffmpeg.samples[i].rssMiB : -1.0);
    }
    const double ownCores = own.cpuSeconds / own.wallSeconds;
    const double ffmpegCores = ffmpeg.cpuSeconds / ffmpeg.wallSeconds;
    std::printf("slope after %d s (MiB/min): recorder %.2f, ffmpeg %.2f\n", ringFullSeconds,
                slope(own.samples, ringFullSeconds), slope(ffmpeg.samples, ringFullSeconds));
    std::printf("peak MiB: recorder %.1f, ffmpeg %.1f, ratio %.2f\n", own.peakMiB, ffmpeg.peakMiB,
                own.peakMiB / ffmpeg.peakMiB);
    std::printf("cores: recorder %.2f, ffmpeg %.2f, ratio %.2f\n", ownCores, ffmpegCores, ownCores / ffmpegCores);
    std::printf("save of the ring: result %s (0 = saved), longest GUI loop gap %s ms\n", saved.constData(),
                stall.constData());
    return 0;
}
