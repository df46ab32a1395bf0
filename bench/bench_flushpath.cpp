// What a repaint costs on the way to an X server by each of Qt's two image
// paths: the MIT-SHM segment (Qt's default) and plain PutImage requests
// (QT_XCB_NO_MITSHM=1), for a clock's few digits and for whole windows.
//
//   bench_flushpath [--rounds N] [--frames N]   (default 5 rounds, 120 frames)
//
// DISPLAY must name a local X server. Each path runs in a process of its own
// (the program starts itself with --side shm|put, the variable set or not),
// shows one window and repaints it frame after frame:
//   clock        the 52 x 18 rectangle of a clock label, in a 735 x 520 window;
//   window       the whole 1280 x 800 window (the gallery's size);
//   full screen  the whole 1920 x 1080 window (the capture window's size);
//   clock label  a ClockLabel with the task bar's look, alone in its fence,
//                given a new time: painted through the backing store, and
//                with setPaintsOwnWindow (its own window, plain PutImage).
// A frame is a synchronous repaint (paint and flush; for the labels, a new
// text and the events that follow it) followed by a round trip to the
// server, so that the server has put the pixels when the frame ends: the
// time to the screen. Each frame paints the same picture (a photo-like
// pattern drawn once), so the paint is the same on both paths and what
// differs is the flush. Reported per case: the median, 95th percentile and
// worst frame on the wall clock, and the process's CPU time (every thread)
// per frame; the clock case also gives the wake-ups (context switches over
// every thread) per frame. A round runs both sides back to back, the order
// alternating; the figures are min, median and max over the rounds, the
// ratios those of the per-round ratios put / shm.

#include "benchspread.h"
#include "widgets/clocklabel.h"
#include "widgets/layoutfence.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <xcb/xcb.h>

namespace {

int fail(const QString &what)
{
    std::fprintf(stderr, "bench_flushpath: %s\n", qPrintable(what));
    return 1;
}

// A photo-like picture: gradients and noise, so nothing compresses or
// short-cuts on the way.
QImage pattern(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28);
            line[x] = qRgb((x * 255 / size.width() + noise) & 0xff,
                           (y * 255 / size.height() + noise) & 0xff, (x + y + noise) & 0xff);
        }
    }
    return image;
}

class Canvas : public QWidget
{
public:
    explicit Canvas(const QSize &size)
        : m_picture(pattern(size))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.drawImage(event->rect(), m_picture, event->rect());
    }

private:
    QImage m_picture;
};

double processCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Voluntary and involuntary context switches of every thread of this process.
double wakeups()
{
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:")
                || line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
        }
    }
    return total;
}

void roundTrip()
{
    xcb_connection_t *c = QX11Info::connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

struct CaseFigures
{
    double medianMs = 0, p95Ms = 0, worstMs = 0, cpuMs = 0, wakeups = 0;
};

// Times each of the frames that frame(i) makes, with the process's CPU time
// and wake-ups per frame over them all.
template<typename Frame> CaseFigures timeFrames(int frames, Frame frame)
{
    std::vector<double> times;
    times.reserve(size_t(frames));
    const double cpu0 = processCpuMs(), wake0 = wakeups();
    QElapsedTimer clock;
    for (int i = 0; i < frames; ++i) {
        clock.start();
        frame(i);
        roundTrip();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    CaseFigures f;
    f.cpuMs = (processCpuMs() - cpu0) / frames;
    f.wakeups = (wakeups() - wake0) / frames;
    std::sort(times.begin(), times.end());
    f.medianMs = times[times.size() / 2];
    f.p95Ms = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    f.worstMs = times.back();
    return f;
}

CaseFigures runCase(const QSize &windowSize, const QRect &area, int frames)
{
    Canvas canvas(windowSize);
    canvas.move(0, 0);
    canvas.show();
    // Shown and painted once, with the server done with it.
    while (!canvas.isVisible() || !canvas.windowHandle() || !canvas.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    canvas.repaint();
    roundTrip();
    QApplication::processEvents();

    return timeFrames(frames, [&](int) { canvas.repaint(area); });
}

// A new time a frame for a clock label in a window like the task bar.
CaseFigures runLabelCase(bool ownWindow, int frames)
{
    QWidget window;
    window.setStyleSheet(QStringLiteral("QWidget { background: #1660a1; color: white; }"));
    auto *layout = new QHBoxLayout(&window);
    auto *clock = new ClockLabel(QStringLiteral("00:00:00"));
    clock->setStyleSheet(QStringLiteral("color: #a0d0fd; background: #1660a1;"));
    clock->setAutoFillBackground(true);
    layout->addWidget(new QLabel(QStringLiteral("Task time:"), &window));
    layout->addWidget(new LayoutFence(clock, &window));
    layout->addStretch();
    clock->setPaintsOwnWindow(ownWindow);
    window.resize(735, 520);
    window.move(0, 0);
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QApplication::processEvents();
    roundTrip();

    return timeFrames(frames, [&](int i) {
        clock->setText(QStringLiteral("00:%1:%2")
                           .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(i % 60, 2, 10, QLatin1Char('0')));
        QApplication::processEvents();
    });
}

struct Case
{
    const char *name;
    QSize window;
    QRect area;
    int label = 0; // 1: clock label through the backing store, 2: in its own window
};

const std::vector<Case> &cases()
{
    static const std::vector<Case> all = {
        {"clock", QSize(735, 520), QRect(341, 251, 52, 18)},
        {"window", QSize(1280, 800), QRect(0, 0, 1280, 800)},
        {"full screen", QSize(1920, 1080), QRect(0, 0, 1920, 1080)},
        {"clock label", QSize(735, 520), QRect(), 1},
        {"clock label, own window", QSize(735, 520), QRect(), 2},
    };
    return all;
}

int runSide(int frames)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return fail(QStringLiteral("needs the xcb platform"));
    for (const Case &c : cases()) {
        const CaseFigures f
            = c.label ? runLabelCase(c.label == 2, frames) : runCase(c.window, c.area, frames);
        std::printf("case\t%s\t%f\t%f\t%f\t%f\t%f\n", c.name, f.medianMs, f.p95Ms, f.worstMs,
                    f.cpuMs, f.wakeups);
    }
    std::fflush(stdout);
    return 0;
}

using SideFigures = std::map<std::string, CaseFigures>;

bool runChild(const QString &program, bool shm, int frames, SideFigures &out)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    env.remove(QStringLiteral("QT_XCB_NO_MITSHM"));
    if (!shm)
        env.insert(QStringLiteral("QT_XCB_NO_MITSHM"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(program,
                {QStringLiteral("--side"), QLatin1String(shm ? "shm" : "put"),
                 QStringLiteral("--frames"), QString::number(frames)});
    if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0)
        return false;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 7 || fields.at(0) != "case")
            continue;
        CaseFigures &f = out[fields.at(1).toStdString()];
        f = {fields.at(2).toDouble(), fields.at(3).toDouble(), fields.at(4).toDouble(),
             fields.at(5).toDouble(), fields.at(6).toDouble()};
    }
    return out.size() == cases().size();
}

void printRow(const char *what, const std::vector<double> &shm, const std::vector<double> &put,
              const std::vector<double> &ratio)
{
    const Spread s = spreadOf(shm), p = spreadOf(put), r = spreadOf(ratio);
    std::printf("  %-16s %8.3f %8.3f %8.3f | %8.3f %8.3f %8.3f | %6.2f %6.2f %6.2f\n", what, s.min,
                s.median, s.max, p.min, p.median, p.max, r.min, r.median, r.max);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    int rounds = 5, frames = 120;
    QString side;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rounds"))
            rounds = qMax(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--frames"))
            frames = qMax(10, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--side"))
            side = args.at(i + 1);
    }
    if (!side.isEmpty())
        return runSide(frames);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return fail(QStringLiteral("DISPLAY is not set"));

    std::vector<SideFigures> shmRounds, putRounds;
    for (int round = 0; round < rounds; ++round) {
        SideFigures shm, put;
        const bool shmFirst = round % 2 == 0;
        for (const bool isShm : {shmFirst, !shmFirst}) {
            if (!runChild(QCoreApplication::applicationFilePath(), isShm, frames,
                          isShm ? shm : put))
                return fail(QStringLiteral("the %1 side failed").arg(isShm ? "shm" : "put"));
        }
        shmRounds.push_back(shm);
        putRounds.push_back(put);
        std::printf("round %d: full screen median %.2f / %.2f ms, clock %.3f / %.3f ms "
                    "(shm / put)\n",
                    round + 1, shm["full screen"].medianMs, put["full screen"].medianMs,
                    shm["clock"].medianMs, put["clock"].medianMs);
    }

    std::printf("\n%d rounds of %d frames per case; a frame: repaint, then a round trip\n", rounds,
                frames);
    std::printf("  %-16s %26s | %26s | %20s\n", "", "MIT-SHM: min med max", "PutImage: min med max",
                "put / shm");
    for (const Case &c : cases()) {
        if (c.label)
            std::printf("%s (a new time in a %dx%d window)\n", c.name, c.window.width(),
                        c.window.height());
        else
            std::printf("%s (%dx%d of a %dx%d window)\n", c.name, c.area.width(), c.area.height(),
                        c.window.width(), c.window.height());
        const auto column = [&](const std::vector<SideFigures> &sides, double CaseFigures::*field) {
            std::vector<double> values;
            for (const SideFigures &s : sides)
                values.push_back(s.at(c.name).*field);
            return values;
        };
        const auto ratios = [&](double CaseFigures::*field) {
            std::vector<double> values;
            for (size_t i = 0; i < shmRounds.size(); ++i) {
                const double a = shmRounds[i].at(c.name).*field;
                values.push_back(a > 0 ? putRounds[i].at(c.name).*field / a : -1);
            }
            return values;
        };
        const std::pair<const char *, double CaseFigures::*> rows[] = {
            {"median ms", &CaseFigures::medianMs},     {"p95 ms", &CaseFigures::p95Ms},
            {"worst ms", &CaseFigures::worstMs},       {"cpu ms/frame", &CaseFigures::cpuMs},
            {"wake-ups/frame", &CaseFigures::wakeups},
        };
        for (const auto &[label, field] : rows)
            printRow(label, column(shmRounds, field), column(putRounds, field), ratios(field));
    }
    return 0;
}
