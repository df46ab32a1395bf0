// Time from process start to the shown sign-in page of the built tavo,
// against the time a minimal Qt Widgets program needs to show one window,
// both on the same display in the same run, alternating. Then, once the
// window has been up for a while, the memory of each: resident, proportional
// (shared pages split among their users) and anonymous, of tavo's main
// process and of its launcher. The minimal window runs without OpenGL, as
// tavo does (it sets QT_XCB_GL_INTEGRATION=none for itself). Each run is one
// round of a pair; prints min, median and max of each figure and of the
// per-round ratios. Besides the time to the window, the CPU time the
// program's processes had used by then, and their time waiting for a CPU.
//
//   bench_startup [runs] [program]   (DISPLAY must be set; default 11 runs,
//                                     the tavo of this build tree)
//
// Another tavo program file (an older build's copy, for a before-and-after)
// can be named instead of this tree's.
//
// Each run gives tavo HOME and XDG folders of its own, so it has no token
// and shows the sign-in page: a first start, then a warm one. Its runtime
// folder is on a tmpfs (/dev/shm) where there is one, as a login session's
// runtime folder is: lock files and sockets there cost no disk sync. A window
// counts as shown when the X server reports a viewable top-level window
// with the expected title.
#include "benchspread.h"
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <linux/magic.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statfs.h>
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

// Resident, proportional and anonymous memory of one process, in MB.
struct Memory
{
    double rss = 0;
    double pss = 0;
    double anonymous = 0;
};

Memory memoryOf(pid_t pid)
{
    Memory memory;
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        const double mb = fields.at(1).toDouble() / 1024;
        if (fields.at(0) == "Rss:")
            memory.rss = mb;
        else if (fields.at(0) == "Pss:")
            memory.pss = mb;
        else if (fields.at(0) == "Anonymous:")
            memory.anonymous = mb;
    }
    return memory;
}

// The first child process of parent, 0 for none. The kernel's list of the
// children of parent's main thread is one small read, cheap enough to ask
// between the polls for the window; without it, every process is looked at.
pid_t childOf(pid_t parent)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
    if (children.open(QIODevice::ReadOnly))
        return pid_t(children.readAll().simplified().split(' ').value(0).toInt());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toInt() == parent)
            return pid;
    }
    return 0;
}

// A new runtime folder for one run inside `runtimes` (private, as a login
// session's is), or none when there is no tmpfs: the run's home has one.
QByteArray runtimeFolder(const std::unique_ptr<QTemporaryDir> &runtimes)
{
    if (!runtimes || !runtimes->isValid())
        return {};
    static int count = 0;
    const QByteArray path = runtimes->path().toLocal8Bit() + "/run" + QByteArray::number(++count);
    if (mkdir(path.constData(), 0700) != 0)
        return {};
    return path;
}

// Time on a CPU and time waiting for one (run queue), in ms, summed over the
// threads a process has (/proc/<pid>/task/*/schedstat): a figure of the
// work itself, which the machine's load moves far less than the time to the
// window. Threads that have ended are not counted.
struct CpuTime
{
    double cpuMs = 0;
    double waitMs = 0;
};

CpuTime cpuTimeOf(pid_t pid)
{
    CpuTime time;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        if (fields.size() < 2)
            continue;
        time.cpuMs += fields.at(0).toDouble() / 1e6;
        time.waitMs += fields.at(1).toDouble() / 1e6;
    }
    return time;
}

struct Run
{
    double ms = -1;
    CpuTime cpu; // of every process of the program, when the window showed
    Memory main; // the process that shows the window
    Memory launcher; // tavo's launcher; zero for the reference
};

// Milliseconds until the window shows, -1 after 30 s; then the memory
// after settleMs more.
Run timeToWindow(Display *display, const QByteArray &program, const QByteArray &home,
                 const QByteArray &runtime, const char *title, bool launched, int settleMs)
{
    Run run;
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
            if (!runtime.isEmpty())
                setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
        }
        // The reference as tavo runs: without the GL driver stack.
        if (!launched)
            setenv("QT_XCB_GL_INTEGRATION", "none", 1);
        execl(program.constData(), program.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    pid_t main = launched ? 0 : pid;
    while (clock.elapsed() < 30000) {
        if (!main)
            main = childOf(pid);
        if (hasViewableWindow(display, DefaultRootWindow(display), title, 2)) {
            run.ms = clock.nsecsElapsed() / 1e6;
            run.cpu = cpuTimeOf(main);
            if (launched) {
                const CpuTime launcher = cpuTimeOf(pid);
                run.cpu.cpuMs += launcher.cpuMs;
                run.cpu.waitMs += launcher.waitMs;
            }
            break;
        }
        usleep(2000);
    }
    if (run.ms >= 0) {
        usleep(useconds_t(settleMs) * 1000);
        if (!main)
            main = childOf(pid);
        run.main = memoryOf(main);
        if (launched)
            run.launcher = memoryOf(pid);
    }
    kill(-pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    usleep(100000); // let the launcher's child go too
    kill(-pid, SIGKILL);
    return run;
}

// A window may go between listing and asking about it; Xlib's default
// handler would end the benchmark and leave the program under test running.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// The figures of a series of runs of one kind.
struct Series
{
    QVector<double> ms, cpuMs, waitMs, rss, pss, anonymous, launcherRss, launcherPss;

    void add(const Run &run)
    {
        ms << run.ms;
        cpuMs << run.cpu.cpuMs;
        waitMs << run.cpu.waitMs;
        rss << run.main.rss;
        pss << run.main.pss;
        anonymous << run.main.anonymous;
        launcherRss << run.launcher.rss;
        launcherPss << run.launcher.pss;
    }
};

QVector<double> ratios(const QVector<double> &a, const QVector<double> &b)
{
    QVector<double> out;
    for (int i = 0; i < a.size() && i < b.size(); ++i)
        out << (b.at(i) > 0 ? a.at(i) / b.at(i) : 0);
    return out;
}

void line(const char *kind, const char *name, const QVector<double> &values)
{
    const Spread s = spreadOf(values);
    std::printf("%-12s %-28s %9.2f %9.2f %9.2f\n", kind, name, s.min, s.median, s.max);
}

void report(const char *kind, const Series &tavo, const Series &reference, int settleMs)
{
    std::printf("\n%-12s %-28s %9s %9s %9s\n", kind, "(memory after settle, MB)", "min", "median",
                "max");
    line(kind, "tavo to window (ms)", tavo.ms);
    line(kind, "reference to window (ms)", reference.ms);
    line(kind, "ratio to window", ratios(tavo.ms, reference.ms));
    line(kind, "tavo CPU to window (ms)", tavo.cpuMs);
    line(kind, "reference CPU to window (ms)", reference.cpuMs);
    line(kind, "ratio CPU to window", ratios(tavo.cpuMs, reference.cpuMs));
    line(kind, "tavo CPU wait to window (ms)", tavo.waitMs);
    line(kind, "reference CPU wait (ms)", reference.waitMs);
    line(kind, "tavo main RSS", tavo.rss);
    line(kind, "tavo main PSS", tavo.pss);
    line(kind, "tavo main anonymous", tavo.anonymous);
    line(kind, "tavo launcher RSS", tavo.launcherRss);
    line(kind, "tavo launcher PSS", tavo.launcherPss);
    line(kind, "reference RSS", reference.rss);
    line(kind, "reference PSS", reference.pss);
    line(kind, "reference anonymous", reference.anonymous);
    line(kind, "ratio RSS", ratios(tavo.rss, reference.rss));
    line(kind, "ratio PSS", ratios(tavo.pss, reference.pss));
    line(kind, "ratio anonymous", ratios(tavo.anonymous, reference.anonymous));
    std::printf("(memory read %d ms after each window showed)\n", settleMs);
}

} // namespace

// Every run starts tavo twice: first with a home of its own that has never
// seen tavo (a first start: no settings, no databases), then once more with
// that home (a warm start). The reference has no state; each of its starts
// follows the tavo start it is compared with.
int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const QByteArray program = argc > 2 ? QByteArray(argv[2]) : QByteArray(TAVO_PROGRAM);
    const int settleMs = 2000;
    XSetErrorHandler(ignoreXError);
    // One connection for the whole run: an X server started without
    // -noreset resets when its last client leaves, and refuses the
    // connections that come in meanwhile (the next program's, or ours).
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_startup: cannot open the display\n");
        return 1;
    }
    Series first, warm, firstReference, warmReference;
    // Runtime folders of the runs, on a tmpfs when there is one.
    std::unique_ptr<QTemporaryDir> runtimes;
    struct statfs shm
    {
    };
    if (statfs("/dev/shm", &shm) == 0 && shm.f_type == TMPFS_MAGIC)
        runtimes = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/bench_startup-XXXXXX"));
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        const QByteArray path = home.path().toLocal8Bit();
        const QByteArray runtime = runtimeFolder(runtimes);
        const Run f = timeToWindow(display, program, path, runtime, "Tavo ", true, settleMs);
        const Run fr = timeToWindow(display, REFERENCE_PROGRAM, QByteArray(), QByteArray(),
                                    "Startup reference", false, settleMs);
        const Run w = timeToWindow(display, program, path, runtime, "Tavo ", true, settleMs);
        const Run wr = timeToWindow(display, REFERENCE_PROGRAM, QByteArray(), QByteArray(),
                                    "Startup reference", false, settleMs);
        if (f.ms < 0 || fr.ms < 0 || w.ms < 0 || wr.ms < 0) {
            // Left out of the medians; a loaded machine may miss the 30 s.
            std::fprintf(stderr, "run %d: a window did not show (%s), run left out\n", i,
                         f.ms < 0       ? "first start"
                             : w.ms < 0 ? "warm start"
                                        : "reference");
            ++failed;
            continue;
        }
        first.add(f);
        firstReference.add(fr);
        warm.add(w);
        warmReference.add(wr);
        std::printf("run %2d: first start %7.1f ms (reference %7.1f), warm %7.1f ms (reference "
                    "%7.1f)\n",
                    i, f.ms, fr.ms, w.ms, wr.ms);
        // The same round's CPU time to the window and resident memory, for
        // series of several invocations (one program file against another).
        std::printf("run %2d: cpu first %6.1f (reference %6.1f) warm %6.1f (reference %6.1f) ms; "
                    "rss first %5.1f (reference %5.1f) warm %5.1f (reference %5.1f) MB\n",
                    i, f.cpu.cpuMs, fr.cpu.cpuMs, w.cpu.cpuMs, wr.cpu.cpuMs, f.main.rss,
                    fr.main.rss, w.main.rss, wr.main.rss);
    }
    XCloseDisplay(display);
    if (first.ms.isEmpty())
        return 1;
    report("first start", first, firstReference, settleMs);
    report("warm start", warm, warmReference, settleMs);
    if (failed)
        std::printf("%d of %d runs left out: a window did not show\n", failed, runs);
    return 0;
}
