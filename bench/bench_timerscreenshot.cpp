// One timer screenshot of the whole desktop (grab, cursor trail, scale,
// JPEG, EXIF) against the ffmpeg program grabbing one x11grab frame to JPEG
// at the same size. Run on an X display, e.g. Xvfb -screen 0 3840x1080x24.
#include "tracking/cursorposbuffer.h"
#include "tracking/screenshotcapture.h"
#include "tracking/x11screengrabber.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_TimerScreenshot(benchmark::State &state)
{
    // The grab (GUI thread) and the worker's drawing, scaling and encoding,
    // here one after the other on one thread.
    X11ScreenGrabber grabber;
    CursorPosBuffer trail;
    for (auto _ : state) {
        trail.start();
        for (int i = 0; i < 60; ++i)
            trail.onMouseMoved(QPoint(100 + 40 * i, 200 + 10 * i));
        const ScreenGrabber::Job grab = grabber.grab();
        if (!grab) {
            state.SkipWithError("no screen to grab");
            break;
        }
        const ScreenshotCapture::Shot shot = ScreenshotCapture::renderShot(
            grab(), ScreenshotCapture::currentScene(), trail.takePositions(), 1080);
        benchmark::DoNotOptimize(shot.jpeg.size());
    }
}
BENCHMARK(BM_TimerScreenshot)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_FfmpegX11Grab(benchmark::State &state)
{
    const QSize size = QGuiApplication::primaryScreen()->virtualGeometry().size();
    QTemporaryDir dir;
    const QStringList args {
        "-loglevel",   "error",
        "-f",          "x11grab",
        "-video_size", QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
        "-i",          qEnvironmentVariable("DISPLAY"),
        "-frames:v",   "1",
        "-q:v",        "3",
        "-y",          dir.filePath("frame.jpg")};
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"), args);
        if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0)
            state.SkipWithError("ffmpeg failed");
    }
}
BENCHMARK(BM_FfmpegX11Grab)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
