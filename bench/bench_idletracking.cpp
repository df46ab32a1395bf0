// CPU share and peak memory of the built tavo while it tracks time without
// input, against minimal Qt Widgets windows in the same run.
//
//   bench_idletracking [seconds] [settle] [program]
//       (DISPLAY must be set; default 300 measured seconds, at least settle
//       seconds, default 5, after the timer started; a settle past 30 s lets
//       the start-up's pooled threads expire first; program: another build
//       of tavo to measure, by default this tree's)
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
//
// Then five paired rounds of whole minutes (a fifth of the given time, to
// the nearest minute, one at least), each without input: tavo asks about
// idle time after five minutes without any, so the pointer moves by one
// pixel five seconds before each round. tavo sends an activity minute at
// every whole minute of its timer; the rounds are placed by the first one
// the service got, so that each round holds the same number of them, none
// nearer than 20 s to a round's edge. The company's screenshot interval is
// set past the run's end: no screenshot falls into the measured time. In
// every round, every thread of tavo's main process, of the idle window and
// of two windows whose label shows the time of day, set once a second
// (startup_reference --clock, with Qt's MIT-SHM image path, its default,
// and with QT_XCB_NO_MITSHM=1, plain PutImage requests), is sampled at the
// round's two ends in the same order, each program over the time between
// its own two samples: the time on a processor and the wake-ups (context
// switches) per second. Printed: every round (each program's share and
// wake-ups, tavo's ratios, and what the service got from tavo in it:
// activity minutes, screenshots, requests and new TLS connections), min,
// median and max over the rounds, and each thread of tavo that woke: its
// name, its wake-ups in each round and its time on a processor, and each
// round's start and end on the wall clock (ms since the epoch). Rounds that
// did not get the same activity minutes and screenshots are said to be
// unequal, and the run then ends with 1. tavo's log is kept with the
// screenshots of the run.

#include "benchspread.h"
#include "fakeservice.h"
#include "mainroad.h"
#include "tavoprocess.h"

#include <QDateTime>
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
#include <set>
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

// Lets the event loop run until the time (ms since the epoch) has come.
void waitUntil(qint64 epochMs)
{
    const qint64 left = epochMs - QDateTime::currentMSecsSinceEpoch();
    if (left > 0)
        QTest::qWait(int(left));
}

// A program measured in the rounds, and its threads at one moment.
struct Party
{
    const char *name;
    qint64 pid;
};

struct Moment
{
    qint64 ns = 0; // on the rounds' clock
    qint64 epochMs = 0; // on the service's clock (the same machine's)
    ThreadTotals threads;
};

Moment momentOf(const Party &party, const QElapsedTimer &clock)
{
    Moment moment;
    moment.ns = clock.nsecsElapsed();
    moment.epochMs = QDateTime::currentMSecsSinceEpoch();
    moment.threads = threadTotals(party.pid);
    return moment;
}

// What the service got from tavo between two moments, by the times it
// recorded.
struct Arrivals
{
    qint64 fromMs = 0;
    qint64 toMs = 0;
    int minutes = 0; // activity minutes
    int screenshots = 0;
    int requests = 0;
    int connections = 0; // new TLS connections, each one a handshake
};

void countArrivals(FakeService &service, std::vector<Arrivals> &rounds)
{
    const auto roundAt = [&rounds](const QJsonValue &entry) -> Arrivals * {
        const qint64 at = qint64(entry.toObject().value(QStringLiteral("at")).toDouble());
        for (Arrivals &round : rounds) {
            if (at >= round.fromMs && at < round.toMs)
                return &round;
        }
        return nullptr;
    };
    for (const QJsonValue &entry : MainRoad::timerLog(service, QStringLiteral("activity"))) {
        if (Arrivals *round = roundAt(entry))
            ++round->minutes;
    }
    for (const QJsonValue &entry : MainRoad::timerLog(service, QStringLiteral("screenshot"))) {
        if (Arrivals *round = roundAt(entry))
            ++round->screenshots;
    }
    std::set<int> connections; // oldest first: a connection counts where it is first seen
    for (const QJsonValue &entry : service.requests()) {
        const bool isNew
            = connections.insert(entry.toObject().value(QStringLiteral("connection")).toInt())
                  .second;
        if (Arrivals *round = roundAt(entry)) {
            ++round->requests;
            round->connections += isNew ? 1 : 0;
        }
    }
}

// Each round's figures, then their spread.
void printRounds(std::map<std::string, std::vector<double>> &rounds,
                 const std::vector<Arrivals> &arrivals)
{
    std::printf("  round  cpu %% of a core: tavo    clock  PutImage  idle   tavo/clock  "
                "/PutImage   wake-ups/s: tavo  clock  PutImage   activity shots requests "
                "connections\n");
    for (size_t i = 0; i < arrivals.size(); ++i) {
        const auto at = [&rounds, i](const char *name) {
            return rounds[name].at(i);
        };
        const Arrivals &a = arrivals[i];
        std::printf("  %5zu %22.4f %8.4f %8.4f %6.4f %10.3f %10.3f %18.2f %6.2f %8.2f %9d %5d %8d "
                    "%11d\n",
                    i + 1, at("tavo cpu"), at("clock window cpu"), at("clock window, PutImage cpu"),
                    at("idle window cpu"), at("tavo / clock window cpu"),
                    at("tavo / clock window, PutImage cpu"), at("tavo wake-ups"),
                    at("clock window wake-ups"), at("clock window, PutImage wake-ups"), a.minutes,
                    a.screenshots, a.requests, a.connections);
    }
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
}

} // namespace

int main(int argc, char **argv)
{
    constexpr int kRounds = 5;
    constexpr qint64 kGapMs = 5000;
    const int seconds = argc > 1 ? qMax(5, std::atoi(argv[1])) : 300;
    const int settle = argc > 2 ? qMax(1, std::atoi(argv[2])) : 5;
    const QString program
        = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(TAVO_PROGRAM);
    const int roundSeconds = 60 * qMax(1, (seconds / kRounds + 30) / 60);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return fail(QStringLiteral("DISPLAY is not set"));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);

    FakeServiceProcess ownService;
    FakeService service;
    if (!ownService.start() || !service.open())
        return fail(QStringLiteral("no fake service: ") + service.errorString());
    // The first screenshot comes one interval into the timer: well after the
    // settling, the first minute and the rounds with their gaps.
    const int screensInterval = settle + 120 + kRounds * (roundSeconds + int(kGapMs / 1000)) + 600;
    if (!MainRoad::seed(service, screensInterval, kTasks))
        return fail(QStringLiteral("cannot seed the session"));

    TavoProcess tavo;
    if (!tavo.start(program, service.baseUrl(), service.socketUrl(), service.caFile()))
        return fail(tavo.errorString());
    RoadWindow road;
    QVector<QRect> cards;
    if (!road.signIn(tavo, kTest))
        return fail(QStringLiteral("not signed in: ") + road.errorString());
    const QJsonArray started = !road.waitForCards(-1, "1-main-form.png", &cards)
            || !road.pickTask(cards.first(), "2-task-picked.png")
            || !road.startWithConsent("3-consent.png", "4-running.png")
        ? QJsonArray()
        : MainRoad::waitForTimerLog(service, "start", 1, 30000);
    if (started.isEmpty())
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

    // All settle (the list's pages, the socket, the first paint); the
    // pointer rests where no hover changes anything. The first round begins
    // 40 s before a whole minute of the timer (an activity minute reached
    // the service at one), settle seconds after the timer's start at the
    // soonest; the gap of kGapMs before each round brings the minute 5 s
    // nearer to the round's start: 40 s into the first, 20 s into the fifth.
    TavoProcess::xdotool({"mousemove", "0", "1079"});
    const QJsonArray firstMinute = MainRoad::waitForTimerLog(service, "activity", 1, 180000);
    if (firstMinute.isEmpty())
        return fail(QStringLiteral("no activity minute reached the service"));
    const auto atOf = [](const QJsonArray &log) {
        return qint64(log.first().toObject().value(QStringLiteral("at")).toDouble());
    };
    qint64 firstRoundMs = atOf(firstMinute) + 20000;
    while (firstRoundMs - kGapMs
           < qMax(atOf(started) + settle * 1000, QDateTime::currentMSecsSinceEpoch()))
        firstRoundMs += 60000;

    const qint64 tavoMain = tavo.mainPid(), launcher = tavo.launcherPid();
    const qint64 referencePid = reference.processId();
    const Sample mainBefore = sample(tavoMain), launcherBefore = sample(launcher),
                 referenceBefore = sample(referencePid);
    const std::vector<Party> parties {{"tavo", tavoMain},
                                      {"clock window", clockWindow.processId()},
                                      {"clock window, PutImage", clockPut.processId()},
                                      {"idle window", referencePid}};
    QElapsedTimer clock;
    clock.start();
    // Paired rounds: every program sampled at both ends, in the same order.
    std::map<std::string, std::vector<double>> rounds;
    std::vector<ThreadTotals> tavoThreads;
    std::vector<Arrivals> arrivals;
    for (int round = 0; round < kRounds; ++round) {
        // tavo asks about idle time after five minutes without input: the
        // pointer moves by a pixel in the gap before each round, as a
        // person's hand does now and then, and each round is without input.
        const qint64 startMs = firstRoundMs + round * (roundSeconds * 1000 + kGapMs);
        waitUntil(startMs - kGapMs);
        TavoProcess::xdotool({"mousemove", round % 2 ? "0" : "1", "1079"});
        waitUntil(startMs);
        std::vector<Moment> before;
        for (const Party &party : parties)
            before.push_back(momentOf(party, clock));
        waitUntil(startMs + roundSeconds * 1000);
        std::vector<Moment> after;
        for (const Party &party : parties)
            after.push_back(momentOf(party, clock));
        Arrivals got;
        got.fromMs = before.front().epochMs;
        got.toMs = after.front().epochMs;
        arrivals.push_back(got);
        tavoThreads.push_back(perThread(before.front().threads, after.front().threads));
        std::map<std::string, ThreadSample> use;
        std::map<std::string, double> share;
        for (size_t i = 0; i < parties.size(); ++i) {
            const double s = (after[i].ns - before[i].ns) / 1e9;
            ThreadSample d = between(before[i].threads, after[i].threads);
            share[parties[i].name] = 100 * d.cpuNs / 1e9 / s;
            d.wakeups /= s;
            d.preempted /= s;
            use[parties[i].name] = d;
        }
        for (const Party &party : parties) {
            rounds[std::string(party.name) + " cpu"].push_back(share[party.name]);
            rounds[std::string(party.name) + " wake-ups"].push_back(use[party.name].wakeups);
        }
        const double tavoCpu = share["tavo"], clockCpu = share["clock window"],
                     clockPutCpu = share["clock window, PutImage"];
        rounds["tavo / clock window cpu"].push_back(clockCpu > 0 ? tavoCpu / clockCpu : -1);
        rounds["tavo / clock window, PutImage cpu"].push_back(
            clockPutCpu > 0 ? tavoCpu / clockPutCpu : -1);
        rounds["  of them preemptions, tavo"].push_back(use["tavo"].preempted);
        rounds["  of them preemptions, clock window"].push_back(use["clock window"].preempted);
        rounds["tavo threads"].push_back(double(after.front().threads.size()));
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
    countArrivals(service, arrivals);
    const bool equal = std::all_of(arrivals.begin(), arrivals.end(), [&](const Arrivals &a) {
        return a.minutes == arrivals.front().minutes
            && a.screenshots == arrivals.front().screenshots;
    });

    std::printf("%.1f s from the first round's start to the last one's end, timer running: %s; "
                "%s\n",
                wall, stillRunning ? "yes" : "NO", qPrintable(listRequests(service)));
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
    std::printf("%d paired rounds of %d s, each %lld s after a pointer move, an activity minute "
                "20-40 s into each (screenshot interval %d s), every thread (scheduler "
                "statistics):\n",
                kRounds, roundSeconds, kGapMs / 1000, screensInterval);
    printRounds(rounds, arrivals);
    if (!equal)
        std::printf("UNEQUAL ROUNDS: not every round got the same activity minutes and "
                    "screenshots\n");
    printThreads(tavoThreads);
    // Where each round lay on the wall clock, to cut a profile of the same
    // run (perf --time, a profiler's dumps) into the same rounds.
    std::printf("rounds, from and to (ms since the epoch):");
    for (const Arrivals &a : arrivals)
        std::printf(" %lld-%lld", a.fromMs, a.toMs);
    std::printf("\n");
    tavo.stop();
    tavo.keepLog(kTest);
    return stillRunning && equal ? 0 : 1;
}
