#pragma once

// What the recording benchmarks share: their child processes (this program
// in another mode, the ffmpeg program) measured by wait4, resident-set
// samples, and the screen they record.

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QScreen>
#include <QString>
#include <QVector>

class QTemporaryDir;

namespace RecordingBench {

struct RssSample
{
    double seconds;
    double rssMiB;
};

struct ChildRun
{
    bool ok = false; // exited with 0
    double wallSeconds = 0;
    double cpuSeconds = 0; // user + system
    double peakMiB = 0; // ru_maxrss
    QVector<RssSample> samples;
    QList<QByteArray> output; // standard output, line by line
};

// Runs program (an absolute path) to its end; samples its VmRSS every
// sampleSeconds when that is above 0.
ChildRun run(const QByteArray &program, const QList<QByteArray> &arguments, int sampleSeconds = 0);
// Starts this program with one argument, for a window that runs beside the
// measured processes; -1 on failure.
int startSelf(const char *argument);
void stop(int pid);
QByteArray selfPath();
// The children keep settings and logs in `dir`, on the X display.
void isolate(const QTemporaryDir &dir);
// "WxH" of the display's screen, from xdpyinfo; 1920x1080 when unknown.
QByteArray screenSize();
// How the ffmpeg program encodes: libx264 "ultrafast" (the reference), or
// with the encoder settings of the recorders (superfast, zerolatency,
// trellis, three B-frames, look-ahead 40...), which shows the cost of the
// recorder's own work apart from the encoder's.
enum class Encoding { Ultrafast, LikeRecorder };
// ffmpeg's x11grab + libx264 of that screen at 30 fps.
QList<QByteArray> ffmpegArguments(const QByteArray &size, const QByteArray &display, int seconds,
                                  const QByteArray &file, Encoding encoding = Encoding::Ultrafast);
// MiB per minute, least squares over the samples from `fromSeconds` on.
double slope(const QVector<RssSample> &samples, double fromSeconds);

// The scene of a run: the display, its screen's size and a window of this
// program started with `windowMode`, the children isolated in `dir`. False
// with the reason in *error.
struct Scene
{
    QByteArray display;
    QByteArray size;
    int windowPid = -1;
};
bool prepare(const QTemporaryDir &dir, const char *windowMode, Scene *scene, QString *error);

// Shows a window of type W over the first screen until it is terminated.
template<class W> int showWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    W window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    return app.exec();
}

// The settings of a measured recording: x11grab at 30 fps.
void useX11GrabAt30();

constexpr const char *ffmpegProgram = "/usr/bin/ffmpeg";

} // namespace RecordingBench
