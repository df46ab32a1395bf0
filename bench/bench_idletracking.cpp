// CPU share and peak memory of the built tavo while it tracks time without
// input, against an idle minimal Qt Widgets window in the same run.
//
//   bench_idletracking [seconds] [settle] [program]
//       (DISPLAY must be set; default 60 measured seconds after 5 to settle;
//       a settle past 30 s lets the start-up's pooled threads expire first;
//       program: another build of tavo to measure, by default this tree's)
//
// tavo runs in a profile of its own against the fake service (the tests'
// one when TAVO_TEST_SERVICE_URL names it, else one started here), whose
// first project holds 1,000 open tasks of the user. It is signed in through
// its sign-in page, the first task is picked and its timer started, all with
// xdotool as a person would. Then tavo and bench/startup_reference (one
// shown window) run side by side for the given time without any input.
// Reported per program: the CPU share over that time (utime + stime from
// /proc/<pid>/stat against the wall time) and the peak resident set (VmHWM
// from /proc/<pid>/status), and tavo's ratios to the reference: once for
// its main process, once with its launcher added. The CPU times count in
// clock ticks; when the reference used none, its share is below one tick
// and the ratio is given as at least the ratio to one tick. The main
// threads' shares come from their scheduler statistics, in nanoseconds.
// The time is also cut into five paired rounds, in which every thread of
// tavo's main process, of the idle window and of a second reference window
// whose label shows the time of day, set once a second (startup_reference
// --clock), is measured at the same moments: the time on a processor and
// the wake-ups (context switches) per second, min, median and max. The clock
// window runs twice: with Qt's MIT-SHM image path (its default) and with
// QT_XCB_NO_MITSHM=1 (plain PutImage requests), so that tavo is compared
// with the peer on either path. Last, each thread of tavo that woke: its
// name, its wake-ups in each round and its time on a processor; tavo's log
// is kept with the screenshots of the run.

#include "benchspread.h"
#include "fakeservice.h"
#include "mainroad.h"
#include "tavoprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const QString kTest = QStringLiteral("bench_idletracking");
constexpr int kTasks = 1000;

struct Sample
{
    double cpuSeconds = -1; // utime + stime, in clock ticks
    double mainThreadSeconds = -1; // the main thread's time on a processor, in ns
    double peakMiB = -1; // VmHWM
};

Sample sample(qint64 pid)
{
    Sample s;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // The fields after the command, which is in parentheses and may
        // hold blanks: state is field 3, utime 14, stime 15.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12) {
            const double ticks = double(sysconf(_SC_CLK_TCK));
            s.cpuSeconds = (fields.at(11).toLongLong() + fields.at(12).toLongLong()) / ticks;
        }
    }
    // The first field: nanoseconds on a processor. The main thread runs the
    // per-second work; a tick is too coarse to tell two builds apart.
    QFile schedstat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    if (schedstat.open(QIODevice::ReadOnly))
        s.mainThreadSeconds = schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                s.peakMiB = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
        }
    }
    return s;
}

struct Figures
{
    double cpuPercent;
    double mainThreadPercent;
    double peakMiB;
};

Figures figures(const Sample &before, const Sample &after, double seconds)
{
    return {100 * (after.cpuSeconds - before.cpuSeconds) / seconds,
            100 * (after.mainThreadSeconds - before.mainThreadSeconds) / seconds, after.peakMiB};
}

int fail(const QString &what)
{
    std::fprintf(stderr, "bench_idletracking: %s\n", qPrintable(what));
    return 1;
}

// The GET "issues" requests the program made for its task list: how many
// and the largest page size asked for.
QString listRequests(FakeService &service)
{
    int count = 0, perPage = 0;
    for (const QJsonValue &value : service.requests()) {
        const QJsonObject request = value.toObject();
        if (request.value("method").toString() != QLatin1String("GET")
            || !request.value("path").toString().endsWith(QLatin1String("/issues")))
            continue;
        ++count;
        const QUrlQuery query(request.value("query").toString());
        perPage = qMax(perPage, query.queryItemValue(QStringLiteral("per-page")).toInt());
    }
    return QStringLiteral("%1 task list requests, per-page up to %2").arg(count).arg(perPage);
}

// Each thread of a process: its time on a processor (nanoseconds, from the
// scheduler's statistics) and its wake-ups (context switches, voluntary and
// not), by thread id.
struct ThreadSample
{
    double cpuNs = 0;
    double wakeups = 0;
    double preempted = 0; // the wake-ups that were not the thread's own wait
    QString name; // the thread's name (comm)
};
using ThreadTotals = std::map<QString, ThreadSample>;

ThreadTotals threadTotals(qint64 pid)
{
    ThreadTotals totals;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadSample &t = totals[tid];
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            t.name = QString::fromUtf8(comm.readAll().trimmed());
        QFile schedstat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            t.cpuNs = schedstat.readAll().split(' ').value(0).toDouble();
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                const bool preempted = line.startsWith("nonvoluntary_ctxt_switches:");
                if (preempted || line.startsWith("voluntary_ctxt_switches:")) {
                    const double count = line.mid(line.indexOf(':') + 1).trimmed().toDouble();
                    t.wakeups += count;
                    if (preempted)
                        t.preempted += count;
                }
            }
        }
    }
    return totals;
}

// One round's figures of each thread, by thread id.
ThreadTotals perThread(const ThreadTotals &before, const ThreadTotals &after)
{
    ThreadTotals d;
    for (const auto &[tid, now] : after) {
        const auto it = before.find(tid);
        const ThreadSample then = it == before.end() ? ThreadSample() : it->second;
        d[tid] = {now.cpuNs - then.cpuNs, now.wakeups - then.wakeups,
                  now.preempted - then.preempted, now.name};
    }
    return d;
}

// What the threads did between two samples: a thread that began meanwhile
// counts from zero; one that ended meanwhile is lost (its last figures are
// gone with it), so short-lived threads count low.
ThreadSample between(const ThreadTotals &before, const ThreadTotals &after)
{
    ThreadSample d;
    for (const auto &[tid, t] : perThread(before, after)) {
        d.cpuNs += t.cpuNs;
        d.wakeups += t.wakeups;
        d.preempted += t.preempted;
    }
    return d;
}

// A row per thread of tavo that woke in any round: its wake-ups in each
// round (after the slash: how many of them were preemptions, the thread
// put off a processor while it ran) and its time on a processor over all.
void printThreads(const std::vector<ThreadTotals> &rounds)
{
    std::map<QString, QString> names;
    for (const ThreadTotals &round : rounds)
        for (const auto &[tid, t] : round)
            names[tid] = t.name;
    std::printf("tavo's threads, wake-ups/preemptions in each round and cpu ms over all:\n");
    for (const auto &[tid, name] : names) {
        QString line = QStringLiteral("  %1 %2").arg(tid, 7).arg(name, -16);
        double wakeups = 0, cpuNs = 0;
        for (const ThreadTotals &round : rounds) {
            const auto it = round.find(tid);
            const ThreadSample t = it == round.end() ? ThreadSample() : it->second;
            wakeups += t.wakeups;
            cpuNs += t.cpuNs;
            line += QStringLiteral(" %1/%2").arg(t.wakeups, 4, 'f', 0).arg(t.preempted, -3, 'f', 0);
        }
        if (wakeups > 0)
            std::printf("%s  %9.3f\n", qPrintable(line), cpuNs / 1e6);
    }
}

void printSpread(const char *name, const std::vector<double> &values, const char *unit)
{
    const Spread s = spreadOf(values);
    std::printf("  %-34s %9.4f %9.4f %9.4f  %s\n", name, s.min, s.median, s.max, unit);
}

} // namespace

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? qMax(5, std::atoi(argv[1])) : 60;
    const int settle = argc > 2 ? qMax(1, std::atoi(argv[2])) : 5;
    const QString program
        = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(TAVO_PROGRAM);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return fail(QStringLiteral("DISPLAY is not set"));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);

    FakeServiceProcess ownService;
    FakeService service;
    if (!ownService.start() || !service.open())
        return fail(QStringLiteral("no fake service: ") + service.errorString());
    // The seed's screenshot interval of five minutes: none falls into the
    // measured time.
    if (!MainRoad::seed(service, 300, kTasks))
        return fail(QStringLiteral("cannot seed the session"));

    TavoProcess tavo;
    if (!tavo.start(program, service.baseUrl(), service.socketUrl(), service.caFile()))
        return fail(tavo.errorString());
    RoadWindow road;
    QVector<QRect> cards;
    if (!road.signIn(tavo, kTest))
        return fail(QStringLiteral("not signed in: ") + road.errorString());
    if (!road.waitForCards(-1, "1-main-form.png", &cards)
        || !road.pickTask(cards.first(), "2-task-picked.png")
        || !road.startWithConsent("3-consent.png", "4-running.png")
        || MainRoad::waitForTimerLog(service, "start", 1, 30000).isEmpty())
        return fail(QStringLiteral("the timer did not start: ") + road.errorString());

    // The references run as tavo does, without GL: an idle window, and one
    // whose label shows the time of day, set once a second.
    QProcessEnvironment noGl = QProcessEnvironment::systemEnvironment();
    noGl.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    noGl.remove(QStringLiteral("QT_XCB_NO_MITSHM"));
    QProcessEnvironment noShm = noGl;
    noShm.insert(QStringLiteral("QT_XCB_NO_MITSHM"), QStringLiteral("1"));
    QProcess reference, clockWindow, clockPut;
    reference.setProcessEnvironment(noGl);
    clockWindow.setProcessEnvironment(noGl);
    clockPut.setProcessEnvironment(noShm);
    reference.start(QStringLiteral(REFERENCE_PROGRAM), {});
    clockWindow.start(QStringLiteral(REFERENCE_PROGRAM), {QStringLiteral("--clock")});
    clockPut.start(QStringLiteral(REFERENCE_PROGRAM), {QStringLiteral("--clock")});
    bool shown = false;
    TavoProcess::xdotool({"search", "--sync", "--onlyvisible", "--name", "^Startup reference$"},
                         &shown);
    if (!shown || !clockWindow.waitForStarted() || !clockPut.waitForStarted())
        return fail(QStringLiteral("the reference windows did not show"));

    // Both settle (the list's pages, the socket, the first paint); the
    // pointer rests where no hover changes anything.
    TavoProcess::xdotool({"mousemove", "0", "1079"});
    QTest::qWait(settle * 1000);
    const qint64 tavoMain = tavo.mainPid(), launcher = tavo.launcherPid();
    const qint64 referencePid = reference.processId();
    const Sample mainBefore = sample(tavoMain), launcherBefore = sample(launcher),
                 referenceBefore = sample(referencePid);
    const qint64 clockPid = clockWindow.processId(), clockPutPid = clockPut.processId();
    QElapsedTimer clock;
    clock.start();
    // Paired rounds: every program sampled at the same moments.
    constexpr int kRounds = 5;
    std::map<std::string, std::vector<double>> rounds;
    std::vector<ThreadTotals> tavoThreads;
    for (int round = 0; round < kRounds; ++round) {
        const ThreadTotals t0 = threadTotals(tavoMain), c0 = threadTotals(clockPid),
                           p0 = threadTotals(clockPutPid), r0 = threadTotals(referencePid);
        QElapsedTimer roundClock;
        roundClock.start();
        QTest::qWait(seconds * 1000 / kRounds);
        const double s = roundClock.nsecsElapsed() / 1e9;
        const ThreadTotals t1 = threadTotals(tavoMain), c1 = threadTotals(clockPid),
                           p1 = threadTotals(clockPutPid), r1 = threadTotals(referencePid);
        tavoThreads.push_back(perThread(t0, t1));
        const ThreadSample t = between(t0, t1), c = between(c0, c1), p = between(p0, p1),
                           r = between(r0, r1);
        const double tavoCpu = 100 * t.cpuNs / 1e9 / s;
        const double clockCpu = 100 * c.cpuNs / 1e9 / s;
        const double clockPutCpu = 100 * p.cpuNs / 1e9 / s;
        rounds["tavo cpu"].push_back(tavoCpu);
        rounds["clock window cpu"].push_back(clockCpu);
        rounds["clock window, PutImage cpu"].push_back(clockPutCpu);
        rounds["idle window cpu"].push_back(100 * r.cpuNs / 1e9 / s);
        rounds["tavo / clock window cpu"].push_back(clockCpu > 0 ? tavoCpu / clockCpu : -1);
        rounds["tavo / clock window, PutImage cpu"].push_back(
            clockPutCpu > 0 ? tavoCpu / clockPutCpu : -1);
        rounds["tavo wake-ups"].push_back(t.wakeups / s);
        rounds["clock window wake-ups"].push_back(c.wakeups / s);
        rounds["clock window, PutImage wake-ups"].push_back(p.wakeups / s);
        rounds["idle window wake-ups"].push_back(r.wakeups / s);
        rounds["  of them preemptions, tavo"].push_back(t.preempted / s);
        rounds["  of them preemptions, clock window"].push_back(c.preempted / s);
        rounds["tavo threads"].push_back(double(t1.size()));
    }
    const double wall = clock.nsecsElapsed() / 1e9;
    const Figures main = figures(mainBefore, sample(tavoMain), wall);
    const Figures launch = figures(launcherBefore, sample(launcher), wall);
    const Figures idle = figures(referenceBefore, sample(referencePid), wall);
    const bool stillRunning = MainRoad::timerLog(service, "stop").isEmpty();
    for (QProcess *window : {&reference, &clockWindow, &clockPut}) {
        window->terminate();
        window->waitForFinished(5000);
    }

    std::printf("%.1f s without input, timer running: %s; %s\n", wall, stillRunning ? "yes" : "NO",
                qPrintable(listRequests(service)));
    std::printf("tavo main process   cpu %6.3f %%   peak rss %7.1f MiB\n", main.cpuPercent,
                main.peakMiB);
    std::printf("tavo launcher       cpu %6.3f %%   peak rss %7.1f MiB\n", launch.cpuPercent,
                launch.peakMiB);
    std::printf("reference window    cpu %6.3f %%   peak rss %7.1f MiB\n", idle.cpuPercent,
                idle.peakMiB);
    if (idle.mainThreadPercent > 0)
        std::printf("main threads        tavo %.4f %%   reference %.4f %%   ratio %.1f\n",
                    main.mainThreadPercent, idle.mainThreadPercent,
                    main.mainThreadPercent / idle.mainThreadPercent);
    else
        std::printf("main threads        tavo %.4f %%   reference 0 ns (no ratio)\n",
                    main.mainThreadPercent);
    const double tick = 100.0 / double(sysconf(_SC_CLK_TCK)) / wall;
    const bool belowTick = idle.cpuPercent < tick / 2;
    const double idleCpu = belowTick ? tick : idle.cpuPercent;
    if (belowTick)
        std::printf("the reference used no clock tick: its share is below %.3f %%\n", tick);
    const char *atLeast = belowTick ? ">= " : "";
    std::printf("ratio main/reference:          cpu %s%.2f   peak rss %.2f\n", atLeast,
                main.cpuPercent / idleCpu, main.peakMiB / idle.peakMiB);
    std::printf("ratio main+launcher/reference: cpu %s%.2f   peak rss %.2f\n", atLeast,
                (main.cpuPercent + launch.cpuPercent) / idleCpu,
                (main.peakMiB + launch.peakMiB) / idle.peakMiB);
    std::printf("%d paired rounds of %.1f s, every thread (scheduler statistics):\n", kRounds,
                wall / kRounds);
    std::printf("  %-34s %9s %9s %9s\n", "", "min", "median", "max");
    for (const char *name :
         {"tavo cpu", "clock window cpu", "clock window, PutImage cpu", "idle window cpu"})
        printSpread(name, rounds[name], "% of a core");
    for (const char *name : {"tavo / clock window cpu", "tavo / clock window, PutImage cpu"})
        printSpread(name, rounds[name], "x");
    for (const char *name : {"tavo wake-ups", "clock window wake-ups",
                             "clock window, PutImage wake-ups", "idle window wake-ups",
                             "  of them preemptions, tavo", "  of them preemptions, clock window"})
        printSpread(name, rounds[name], "per second");
    printSpread("tavo threads", rounds["tavo threads"], "");
    printThreads(tavoThreads);
    tavo.stop();
    tavo.keepLog(kTest);
    return stillRunning ? 0 : 1;
}
