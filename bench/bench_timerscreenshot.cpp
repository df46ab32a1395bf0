// One timer screenshot of the whole desktop against the ffmpeg program's
// x11grab at the same size, in paired rounds of one run:
//
//   bench_timerscreenshot [rounds]      (DISPLAY must be set; default 7)
//
// Run on the display it is about, e.g. two screens of 1920x1080 side by
// side (Xephyr +xinerama inside Xvfb -screen 0 3840x1080x24).
//
// Per round and height (720 and 1080), one after the other:
// - tavo: the shot as the timer takes it. "gui" is what blocks the GUI
//   thread (the grabber's grab() and the scene and trail read there),
//   "grab job" the job's part (the grab itself where it runs off the GUI
//   thread, the strip workers stood by meanwhile), "render" the worker's
//   scaling, trail, cursor and JPEG with EXIF, "shot" the whole shot: the
//   three one after the other.
// - present: the same with Qt's grab on the GUI thread only (the path
//   without MIT-SHM), as the earlier figure in the same run.
// - ffmpeg 1: the ffmpeg program grabbing one frame to JPEG at that height,
//   process start included.
// - ffmpeg/frame: its cost per frame once running: the time of 61 frames
//   less that of one, over 60 (x11grab unpaced, MJPEG at -q:v 3, scaled by
//   libswscale where the height differs). Every frame is a grab of its own:
//   with the image muxer's constant frame rate ffmpeg would fill the 61
//   frames with copies of the first grab and only encode them again, so the
//   frames pass through as grabbed, and a run that still repeated or
//   dropped one counts as failed.
// Printed: min, median and max of each, and of tavo's ratios to the peers
// taken round by round.
#include "platform/jpeg/stripworkers.h"
#include "tracking/cursorposbuffer.h"
#include "tracking/screenshotcapture.h"
#include "tracking/x11screengrabber.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

struct ShotTimes
{
    double guiMs = -1;
    double grabMs = -1; // the job: the grab itself where it runs off the GUI thread
    double shotMs = -1;
};

ShotTimes timeShot(X11ScreenGrabber &grabber, int height, StripWorkers *workers = nullptr)
{
    CursorPosBuffer trail;
    trail.start();
    for (int i = 0; i < 60; ++i)
        trail.onMouseMoved(QPoint(100 + 40 * i, 200 + 10 * i));
    QElapsedTimer clock;
    clock.start();
    ScreenGrabber::Job job = grabber.grab();
    ScreenGrabber::PointerJob pointer = grabber.pointer();
    ScreenshotCapture::Scene scene = ScreenshotCapture::currentScene(!pointer);
    const QList<QPoint> positions = trail.takePositions();
    ShotTimes t;
    t.guiMs = clock.nsecsElapsed() / 1e6;
    if (!job)
        return {};
    // As the timer's worker does it.
    const StripWorkers::Standby standby(workers);
    QImage image = job();
    if (pointer) {
        if (const std::optional<QPoint> at = pointer())
            ScreenshotCapture::placeCursor(scene, *at);
    }
    t.grabMs = clock.nsecsElapsed() / 1e6 - t.guiMs;
    const ScreenshotCapture::Shot shot
        = ScreenshotCapture::renderShot(std::move(image), scene, positions, height, workers);
    t.shotMs = clock.nsecsElapsed() / 1e6;
    return shot.jpeg.isEmpty() ? ShotTimes() : t;
}

double runFfmpeg(const QTemporaryDir &dir, int height, int frames)
{
    const QSize size = QGuiApplication::primaryScreen()->virtualGeometry().size();
    QStringList args {"-loglevel",   "error",
                      "-f",          "x11grab",
                      "-framerate",  "1000",
                      "-video_size", QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                      "-i",          qEnvironmentVariable("DISPLAY")};
    if (height != size.height())
        args << "-vf" << QStringLiteral("scale=-2:%1").arg(height);
    args << "-fps_mode"
         << "passthrough"
         << "-progress"
         << "pipe:1"
         << "-frames:v" << QString::number(frames) << "-q:v"
         << "3"
         << "-y" << dir.filePath(frames == 1 ? "frame.jpg" : "frame%02d.jpg");
    QElapsedTimer clock;
    clock.start();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"), args);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return -1;
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    // The last progress report: frames written, and how many were copies
    // of an earlier frame or grabs thrown away.
    std::map<QByteArray, QByteArray> progress;
    for (const QByteArray &line : ffmpeg.readAllStandardOutput().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            progress[line.left(equals)] = line.mid(equals + 1).trimmed();
    }
    if (progress["frame"] != QByteArray::number(frames) || progress["dup_frames"] != "0"
        || progress["drop_frames"] != "0") {
        std::fprintf(stderr, "ffmpeg wrote %s frames, %s repeated, %s dropped of %d\n",
                     progress["frame"].constData(), progress["dup_frames"].constData(),
                     progress["drop_frames"].constData(), frames);
        return -1;
    }
    return ms;
}

struct Spread
{
    double min, median, max;
};

Spread spread(std::vector<double> v)
{
    if (v.empty())
        return {-1, -1, -1};
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void print(const char *name, const std::vector<double> &values, const char *unit)
{
    const Spread s = spread(values);
    std::printf("  %-28s %9.2f %9.2f %9.2f  %s\n", name, s.min, s.median, s.max, unit);
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    X11ScreenGrabber tavo;
    StripWorkers workers;
    X11ScreenGrabber present(nullptr);
    const QSize size = QGuiApplication::primaryScreen()->virtualGeometry().size();
    std::printf("desktop %dx%d, %zu screens, %d paired rounds\n", size.width(), size.height(),
                size_t(QGuiApplication::screens().size()), rounds);

    // Warm-up: the connection, the segment, the cursor image, the plug-ins.
    timeShot(tavo, 720, &workers);
    timeShot(present, 720);
    runFfmpeg(dir, 720, 1);

    for (const int height : {720, 1080}) {
        std::map<std::string, std::vector<double>> v;
        for (int r = 0; r < rounds; ++r) {
            const ShotTimes t = timeShot(tavo, height, &workers);
            const ShotTimes p = timeShot(present, height);
            const double one = runFfmpeg(dir, height, 1);
            const double many = runFfmpeg(dir, height, 61);
            if (t.shotMs < 0 || p.shotMs < 0 || one < 0 || many < 0) {
                std::fprintf(stderr, "round %d at %d failed\n", r, height);
                return 1;
            }
            const double perFrame = std::max(0.01, (many - one) / 60);
            v["tavo gui"].push_back(t.guiMs);
            v["tavo grab job"].push_back(t.grabMs);
            v["tavo render"].push_back(t.shotMs - t.guiMs - t.grabMs);
            v["tavo shot"].push_back(t.shotMs);
            v["present gui"].push_back(p.guiMs);
            v["present shot"].push_back(p.shotMs);
            v["ffmpeg 1"].push_back(one);
            v["ffmpeg/frame"].push_back(perFrame);
            v["shot / ffmpeg 1"].push_back(t.shotMs / one);
            v["shot / ffmpeg/frame"].push_back(t.shotMs / perFrame);
            v["shot / present shot"].push_back(t.shotMs / p.shotMs);
        }
        std::printf("height %d                          min    median       max\n", height);
        for (const char *name : {"tavo gui", "tavo grab job", "tavo render", "tavo shot",
                                 "present gui", "present shot", "ffmpeg 1", "ffmpeg/frame"})
            print(name, v[name], "ms");
        for (const char *name : {"shot / ffmpeg 1", "shot / ffmpeg/frame", "shot / present shot"})
            print(name, v[name], "x");
    }
    return 0;
}
