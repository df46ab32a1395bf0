#include "recordingbench.h"

#include "core/globals.h"
#include "core/settings.h"
#include "recording/screenshotencoder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

// The encoder threads the recorders take for a screen of `size` ("WxH").
int likeRecorderThreads(const QByteArray &size)
{
    const QList<QByteArray> sides = size.split('x');
    return ScreenshotEncoder::encoderThreads(sides.value(0).toInt(), sides.value(1).toInt());
}

} // namespace

RecordingBench::ChildRun RecordingBench::run(const QByteArray &program,
                                             const QList<QByteArray> &arguments, int sampleSeconds)
{
    QList<QByteArray> all = QList<QByteArray>() << program << arguments;
    QVector<char *> argv;
    for (QByteArray &argument : all)
        argv << argument.data();
    argv << nullptr;
    ChildRun result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return result;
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
    if (pid < 0) {
        ::close(pipeFds[0]);
        return result;
    }
    QFile out;
    out.open(pipeFds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    QThread *reader = QThread::create([&] {
        for (QByteArray line = out.readLine(); !line.isEmpty(); line = out.readLine())
            result.output << line.trimmed();
    });
    reader->start();
    int status = 0;
    rusage usage {};
    qint64 nextSample = qint64(sampleSeconds) * 1000;
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0)
            break;
        if (sampleSeconds > 0 && wall.elapsed() >= nextSample) {
            result.samples << RssSample {wall.elapsed() / 1000.0, rssMiB(pid)};
            nextSample += qint64(sampleSeconds) * 1000;
        }
        usleep(50000);
    }
    reader->wait();
    delete reader;
    result.wallSeconds = wall.elapsed() / 1000.0;
    result.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
    result.peakMiB = usage.ru_maxrss / 1024.0;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

QByteArray RecordingBench::selfPath()
{
    QByteArray self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), size_t(self.size() - 1));
    self.truncate(length > 0 ? int(length) : 0);
    return self;
}

int RecordingBench::startSelf(const char *argument)
{
    QByteArray self = selfPath();
    QByteArray mode(argument);
    const pid_t pid = fork();
    if (pid == 0) {
        char *argv[] = {self.data(), mode.data(), nullptr};
        execv(argv[0], argv);
        _exit(127);
    }
    return pid;
}

void RecordingBench::stop(int pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

void RecordingBench::isolate(const QTemporaryDir &dir)
{
    qputenv("HOME", dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
}

QByteArray RecordingBench::screenSize()
{
    QProcess xdpy;
    xdpy.start(QStringLiteral("/usr/bin/xdpyinfo"), {});
    if (xdpy.waitForFinished(10000)) {
        for (const QByteArray &line : xdpy.readAllStandardOutput().split('\n')) {
            if (line.trimmed().startsWith("dimensions:"))
                return line.simplified().split(' ').value(1, "1920x1080");
        }
    }
    return "1920x1080";
}

QList<QByteArray> RecordingBench::ffmpegArguments(const QByteArray &size, const QByteArray &display,
                                                  int seconds, const QByteArray &file,
                                                  Encoding encoding)
{
    QList<QByteArray> arguments {
        "-hide_banner", "-loglevel", "error",       "-y",
        "-f",           "x11grab",   "-framerate",  "30",
        "-video_size",  size,        "-draw_mouse", "0",
        "-i",           display,     "-t",          QByteArray::number(seconds),
        "-c:v",         "libx264"};
    if (encoding == Encoding::Ultrafast)
        arguments << "-preset"
                  << "ultrafast";
    else
        arguments << "-profile:v"
                  << "main"
                  << "-preset"
                  << "superfast"
                  << "-tune"
                  << "zerolatency"
                  << "-refs"
                  << "3"
                  << "-me_range"
                  << "16"
                  << "-trellis"
                  << "1"
                  << "-bf"
                  << "3"
                  << "-g"
                  << "30"
                  << "-keyint_min"
                  << "30"
                  << "-rc-lookahead"
                  << "40"
                  << "-b_strategy"
                  << "1"
                  << "-direct-pred"
                  << "1"
                  << "-threads" << QByteArray::number(likeRecorderThreads(size));
    arguments << "-pix_fmt"
              << "yuv420p" << file;
    return arguments;
}

double RecordingBench::slope(const QVector<RssSample> &samples, double fromSeconds)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const RssSample &s : samples) {
        if (s.seconds < fromSeconds)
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

bool RecordingBench::prepare(const QTemporaryDir &dir, const char *windowMode, Scene *scene,
                             QString *error)
{
    scene->display = qgetenv("DISPLAY");
    if (scene->display.isEmpty()) {
        *error = QStringLiteral("DISPLAY is not set");
        return false;
    }
    if (!QFile::exists(QString::fromLatin1(ffmpegProgram))) {
        *error = QStringLiteral("no ffmpeg program");
        return false;
    }
    if (!dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    isolate(dir);
    scene->windowPid = startSelf(windowMode);
    if (scene->windowPid < 0) {
        *error = QStringLiteral("cannot start the window");
        return false;
    }
    sleep(2); // let it show and paint
    scene->size = screenSize();
    return true;
}

void RecordingBench::useX11GrabAt30()
{
    Settings *settings = Globals::instance().settings();
    settings->setScreenCaptureMethod(1);
    settings->setVideorecMaxFPS(30);
}
