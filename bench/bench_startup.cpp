// Time from process start to the shown sign-in page of the built tavo,
// against the time a minimal Qt Widgets program needs to show one window,
// both on the same display in the same run. Then, once the window has been
// up for a while, the memory of each: resident, proportional (shared pages
// split among their users) and anonymous, of tavo's main process and of its
// launcher. The minimal window runs without OpenGL, as tavo does (it sets
// QT_XCB_GL_INTEGRATION=none for itself). Besides the time to the window,
// the CPU time the program's processes had used by then, and their time
// waiting for a CPU.
//
//   bench_startup [rounds] [program] [starts]
//       DISPLAY must be set; default 11 rounds of 4 starts of each program
//       of each kind, the tavo of this build tree. Another tavo program file
//       (an older build's copy, for a before-and-after) can be named instead
//       of this tree's. Run it under dbus-run-session for the figures with
//       a session bus; the header says which it was.
//
// A round is a fair pair that one lucky start cannot decide: the two
// programs start in turn in the order ABBA BAAB ..., each start with a home
// of its own; its figure is the ratio of the two programs' medians within
// the round. One start of the reference can be far quicker than its others
// (26 against 35 ms) when the machine happens to run it faster: its CPU time
// to the window falls with it (21 against 29 ms), in any place of the order,
// with a home of its own or the caller's. Compared start by start, that one
// start decided its round; within a round's medians it is one of several.
//
// Both programs run under the same conditions: the same environment, with
// HOME and XDG folders of each start's own, so neither has a token, cache
// or setting from before and tavo shows the sign-in page, and a runtime
// folder on a tmpfs (/dev/shm) where there is one, as a login session's
// runtime folder is. Each round starts every home twice: first starts, then
// warm ones in the same order. A window counts as shown when the X server
// reports a viewable top-level window with the expected title that belongs
// to the process started (_NET_WM_PID), never one an earlier start left; the
// next start waits until every process of the one before has gone. Before
// the rounds each program starts once, printed and not counted.
#include "benchspread.h"
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPair>
#include <QTemporaryDir>
#include <QVector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <linux/magic.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The process that owns window, as its client put it in _NET_WM_PID; 0
// when it did not.
pid_t windowPid(Display *display, Window window, Atom pidAtom)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data)
            == Success
        && data) {
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = pid_t(*reinterpret_cast<unsigned long *>(data));
        XFree(data);
    }
    return pid;
}

// Whether a viewable window with a title that starts with prefix, of a
// process in the process group group, is window or one of its descendants
// down to depth. A window of the same title but of another process counts
// in foreign.
bool hasViewableWindow(Display *display, Window window, const char *prefix, pid_t group,
                       Atom pidAtom, int depth, int &foreign)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        char *name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            const bool match = std::strncmp(name, prefix, std::strlen(prefix)) == 0;
            XFree(name);
            if (match) {
                const pid_t owner = windowPid(display, window, pidAtom);
                if (owner > 0 && getpgid(owner) == group)
                    return true;
                ++foreign;
            }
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
        found = hasViewableWindow(display, children[i], prefix, group, pidAtom, depth - 1, foreign);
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
    int foreign = 0; // polls that saw a window of the title from another process
};

// One program under test: its file, the title its window has and whether
// it starts through a launcher (the window is then the launcher's child's).
struct Program
{
    const char *name;
    QByteArray file;
    const char *title;
    bool launched;
};

// A start's home: HOME and the XDG folders inside a folder of its own, the
// runtime folder on the tmpfs when there is one. Every start of a program
// in a round has one; its second start is a warm one.
class Home
{
public:
    explicit Home(QTemporaryDir *runtimes, int number)
    {
        const QByteArray path = m_dir.path().toLocal8Bit();
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "TMPDIR", "XDG_RUNTIME_DIR"})
            m_variables.append({name, path + '/' + name});
        QByteArray runtime = path + "/XDG_RUNTIME_DIR";
        if (runtimes && runtimes->isValid()) {
            const QByteArray shared
                = runtimes->path().toLocal8Bit() + "/run" + QByteArray::number(number);
            if (QDir().mkpath(QString::fromLocal8Bit(shared)))
                runtime = shared;
        }
        m_variables.last().second = runtime;
        for (const auto &variable : qAsConst(m_variables))
            QDir().mkpath(QString::fromLocal8Bit(variable.second));
        // Private, as a login session's is.
        chmod(runtime.constData(), 0700);
    }
    // Sets the variables in the environment of a child about to exec.
    void apply() const
    {
        for (const auto &variable : m_variables)
            setenv(variable.first, variable.second.constData(), 1);
    }

private:
    QTemporaryDir m_dir;
    QVector<QPair<const char *, QByteArray>> m_variables;
};

// Waits up to timeoutMs for every process of the process group to end, and
// reaps them: the bench is their subreaper (see main), as a session's
// service manager is, so a launcher's orphaned child is its to reap.
bool groupGone(pid_t group, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int status = 0;
        while (waitpid(-group, &status, WNOHANG) > 0) { }
        if (kill(-group, 0) != 0 && errno == ESRCH)
            return true;
        if (clock.elapsed() > timeoutMs)
            return false;
        usleep(2000);
    }
}

// Milliseconds until the window shows, -1 after 30 s; then the memory
// after settleMs more (none when settleMs is 0). Returns once every process
// of the start has gone.
Run timeToWindow(Display *display, Atom pidAtom, const Program &program, const Home &home,
                 int settleMs, bool memory)
{
    Run run;
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        home.apply();
        // tavo sets this for itself; the reference gets it from here.
        setenv("QT_XCB_GL_INTEGRATION", "none", 1);
        execl(program.file.constData(), program.file.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    setpgid(pid, pid); // either side may run first
    pid_t main = program.launched ? 0 : pid;
    while (clock.elapsed() < 30000) {
        if (!main)
            main = childOf(pid);
        if (hasViewableWindow(display, DefaultRootWindow(display), program.title, pid, pidAtom, 2,
                              run.foreign)) {
            run.ms = clock.nsecsElapsed() / 1e6;
            run.cpu = cpuTimeOf(main);
            if (program.launched) {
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
        if (memory) {
            if (!main)
                main = childOf(pid);
            run.main = memoryOf(main);
            if (program.launched)
                run.launcher = memoryOf(pid);
        }
    }
    kill(-pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!groupGone(pid, 5000)) {
        std::fprintf(stderr, "%s did not end on SIGTERM, killed\n", program.name);
        kill(-pid, SIGKILL);
        groupGone(pid, 5000);
    }
    return run;
}

// A window may go between listing and asking about it; Xlib's default
// handler would end the benchmark and leave the program under test running.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// Of values sorted, the mean of the middle one or two: with an even number
// of starts, the median does not take one side's value.
double middleOf(QVector<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// The starts of one program of one kind in one round.
struct Starts
{
    QVector<double> ms, cpuMs, waitMs;
    Memory main, launcher; // of the start that measured memory

    void add(const Run &run, bool memory)
    {
        ms << run.ms;
        cpuMs << run.cpu.cpuMs;
        waitMs << run.cpu.waitMs;
        if (memory) {
            main = run.main;
            launcher = run.launcher;
        }
    }
};

// The rounds' figures of one program of one kind: each a round's median.
struct Series
{
    QVector<double> ms, cpuMs, waitMs, rss, pss, anonymous, launcherRss, launcherPss;

    void add(const Starts &round)
    {
        ms << middleOf(round.ms);
        cpuMs << middleOf(round.cpuMs);
        waitMs << middleOf(round.waitMs);
        rss << round.main.rss;
        pss << round.main.pss;
        anonymous << round.main.anonymous;
        launcherRss << round.launcher.rss;
        launcherPss << round.launcher.pss;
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
    std::printf("\n%-12s %-28s %9s %9s %9s\n", kind, "(rounds' medians; MB)", "min", "median",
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
    std::printf("(memory read %d ms after the window of each program's last start of the round "
                "showed)\n",
                settleMs);
}

// Which program starts at position i of a round: ABBA BAAB ABBA ..., so
// that over the round each sits as often before as after the other, early
// as late (for 4 starts each: A B B A B A A B).
bool tavoAt(int i)
{
    const int block = i / 4, within = i % 4;
    const bool abba = within == 0 || within == 3;
    return block % 2 == 0 ? abba : !abba;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const Program tavo {"tavo", argc > 2 ? QByteArray(argv[2]) : QByteArray(TAVO_PROGRAM), "Tavo ",
                        true};
    const Program reference {"reference", QByteArray(REFERENCE_PROGRAM), "Startup reference",
                             false};
    // Starts of each program of each kind in a round, even for the ABBA order.
    const int starts = argc > 3 ? std::max(2, std::atoi(argv[3]) & ~1) : 4;
    // Before a start ends: long enough for what a start does after its
    // window (a first start's files) and, for memory, to settle.
    const int settleMs = 1000, memorySettleMs = 2000;
    // Orphans of the programs (tavo's main process once its launcher has
    // gone) become the bench's children, not those of the machine's first
    // process, which may reap them only seconds later; a start does not
    // begin before the last one's processes are gone.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    XSetErrorHandler(ignoreXError);
    // One connection for the whole run: an X server started without
    // -noreset resets when its last client leaves, and refuses the
    // connections that come in meanwhile (the next program's, or ours).
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_startup: cannot open the display\n");
        return 1;
    }
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    std::printf("bench_startup: %d rounds of %d starts of each program, first and warm; session "
                "bus %s; %s\n",
                rounds, starts,
                qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") ? "yes" : "no",
                tavo.file.constData());
    Series first, warm, firstReference, warmReference;
    // Runtime folders of the starts, on a tmpfs when there is one.
    std::unique_ptr<QTemporaryDir> runtimes;
    struct statfs shm
    {
    };
    if (statfs("/dev/shm", &shm) == 0 && shm.f_type == TMPFS_MAGIC)
        runtimes = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/bench_startup-XXXXXX"));
    int failed = 0, homes = 0;
    // One start of each program before the rounds, not counted: the first
    // start after a build or an update reads its files from the disk, and
    // it would be paired with the other program's start from the cache.
    for (const Program *program : {&tavo, &reference}) {
        const Home home(runtimes.get(), ++homes);
        const Run run = timeToWindow(display, pidAtom, *program, home, settleMs, false);
        std::printf("warm-up  %-9s (not counted): %7.1f ms, cpu %6.1f, wait %5.1f ms\n",
                    program->name, run.ms, run.cpu.cpuMs, run.cpu.waitMs);
    }
    std::fflush(stdout);
    for (int round = 0; round < rounds; ++round) {
        // Home i of each program serves its i-th first and then warm start.
        std::vector<std::unique_ptr<Home>> tavoHomes, referenceHomes;
        for (int i = 0; i < starts; ++i) {
            tavoHomes.push_back(std::make_unique<Home>(runtimes.get(), ++homes));
            referenceHomes.push_back(std::make_unique<Home>(runtimes.get(), ++homes));
        }
        Starts tavoFirst, referenceFirst, tavoWarm, referenceWarm;
        bool missed = false;
        for (const bool isWarm : {false, true}) {
            int tavoNext = 0, referenceNext = 0;
            for (int i = 0; i < 2 * starts && !missed; ++i) {
                const bool isTavo = tavoAt(i);
                const int index = isTavo ? tavoNext++ : referenceNext++;
                const bool memory = index == starts - 1;
                const Run run
                    = timeToWindow(display, pidAtom, isTavo ? tavo : reference,
                                   *(isTavo ? tavoHomes : referenceHomes).at(size_t(index)),
                                   memory ? memorySettleMs : settleMs, memory);
                std::printf("round %2d %-5s %-9s %d: %7.1f ms, cpu %6.1f, wait %5.1f ms%s\n", round,
                            isWarm ? "warm" : "first", isTavo ? "tavo" : "reference", index, run.ms,
                            run.cpu.cpuMs, run.cpu.waitMs,
                            run.foreign ? ", another start's window seen" : "");
                if (run.ms < 0) {
                    // Left out of the figures; a loaded machine may miss the 30 s.
                    std::fprintf(stderr, "round %d: a window did not show, round left out\n",
                                 round);
                    missed = true;
                    break;
                }
                Starts &into = isTavo ? (isWarm ? tavoWarm : tavoFirst)
                                      : (isWarm ? referenceWarm : referenceFirst);
                into.add(run, memory);
            }
        }
        std::fflush(stdout);
        if (missed) {
            ++failed;
            continue;
        }
        first.add(tavoFirst);
        firstReference.add(referenceFirst);
        warm.add(tavoWarm);
        warmReference.add(referenceWarm);
        std::printf("round %2d: first %7.1f / %7.1f ms = %4.2f, warm %7.1f / %7.1f ms = %4.2f; "
                    "cpu first %4.2f warm %4.2f; rss %5.1f / %5.1f MB\n",
                    round, first.ms.last(), firstReference.ms.last(),
                    first.ms.last() / firstReference.ms.last(), warm.ms.last(),
                    warmReference.ms.last(), warm.ms.last() / warmReference.ms.last(),
                    first.cpuMs.last() / firstReference.cpuMs.last(),
                    warm.cpuMs.last() / warmReference.cpuMs.last(), warm.rss.last(),
                    warmReference.rss.last());
    }
    XCloseDisplay(display);
    if (first.ms.isEmpty())
        return 1;
    report("first start", first, firstReference, memorySettleMs);
    report("warm start", warm, warmReference, memorySettleMs);
    if (failed)
        std::printf("%d of %d rounds left out: a window did not show\n", failed, rounds);
    return 0;
}
