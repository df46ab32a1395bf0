// Time from process start to the shown sign-in page of the built tavo,
// against the time a minimal Qt Widgets program needs to show one window,
// both on the same display in the same run, alternating. Prints the medians
// and their ratio.
//
//   bench_startup [runs]        (DISPLAY must be set; default 11 runs)
//
// Each tavo run gets fresh HOME and XDG folders, so it has no token and
// shows the sign-in page. A window counts as shown when the X server reports
// a viewable top-level window with the expected title.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool hasViewableWindow(Display *display, Window window, const char *prefix, int depth)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        char *name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            const bool match = std::strncmp(name, prefix, std::strlen(prefix)) == 0;
            XFree(name);
            if (match)
                return true;
        }
    }
    if (depth == 0)
        return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i)
        found = hasViewableWindow(display, children[i], prefix, depth - 1);
    if (children)
        XFree(children);
    return found;
}

// Milliseconds until the window shows; -1 after 30 s.
double timeToWindow(const QByteArray &program, const QByteArray &home, const char *title)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (!home.isEmpty()) {
            for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                     "TMPDIR", "XDG_RUNTIME_DIR"}) {
                const QByteArray path = home + '/' + name;
                QDir().mkpath(QString::fromLocal8Bit(path));
                setenv(name, path.constData(), 1);
            }
            chmod((home + "/XDG_RUNTIME_DIR").constData(), 0700);
        }
        execl(program.constData(), program.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    double ms = -1;
    while (clock.elapsed() < 30000) {
        if (hasViewableWindow(display, DefaultRootWindow(display), title, 2)) {
            ms = clock.nsecsElapsed() / 1e6;
            break;
        }
        usleep(2000);
    }
    kill(-pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    usleep(100000); // let the launcher's child go too
    kill(-pid, SIGKILL);
    XCloseDisplay(display);
    return ms;
}

// A window may go between listing and asking about it; Xlib's default
// handler would end the benchmark and leave the program under test running.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    XSetErrorHandler(ignoreXError);
    QVector<double> tavo, reference;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        const double t = timeToWindow(TAVO_PROGRAM, home.path().toLocal8Bit(), "Tavo ");
        const double r = timeToWindow(REFERENCE_PROGRAM, QByteArray(), "Startup reference");
        if (t < 0 || r < 0) {
            std::fprintf(stderr, "run %d: a window did not show\n", i);
            return 1;
        }
        tavo << t;
        reference << r;
        std::printf("run %2d: tavo %7.1f ms, reference %7.1f ms\n", i, t, r);
    }
    const double mt = median(tavo), mr = median(reference);
    std::printf("median: tavo %.1f ms, reference %.1f ms, ratio %.2f\n", mt, mr, mt / mr);
    return 0;
}
