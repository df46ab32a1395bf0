// The input hook's event path, against a bare RECORD client.
//
//   bench_inputhook [rounds] [moves-before-latency] [seconds]
//                                                     (DISPLAY must be set)
//
// Every party runs in a process of its own: this program (the driver) starts
// itself twice more, once as the hook (the tracker's hook, its batches and
// its GUI-thread handlers, with a registered hot key) and once as a bare
// RECORD client that only counts what it receives, and generates the events
// itself through XTEST. Both recorders see the same events at the same time.
// Per round (default 5) and per recorder:
//
// - cpu at 1000 moves/s: the recorder's CPU time (getrusage of its own
//   process, every thread) while the server sends 1000 motion events per
//   second for the round's seconds (default 16), as a share of a core;
//   then the same for three seconds with no input at all; and the share of
//   the one thread in each that reads the recorded data (scheduler
//   statistics, user and kernel time) and of the others; a recorder's time
//   spent answering the driver is left out. Each round is also shown on its
//   own, with the times the reading thread of each ran (a wake-up each: the
//   server hands its recorded data over when its buffer fills, some 32
//   times a second) and its time per wake-up. A wake-up costs tens of
//   microseconds of kernel time, which swings with the machine's load for
//   every party alike: a round of three seconds (~100 wake-ups) was decided
//   by a handful of them, one of 16 seconds takes ~500;
// - hot-key latency: the driver presses Ctrl+Shift+K through XTEST 20 times
//   among moves at 1000/s; the time from the press leaving the driver to the
//   hook's GlobalHotKey::activated, and to the bare client's receipt of the
//   press, both read on CLOCK_MONOTONIC; the round's median and worst.
//
// Then, unless moves-before-latency is 0 (default 1,000,000), the driver
// sends that many moves in a burst, waits until both recorders counted them
// all, and measures the hot-key latency again for every round.
//
// Reported: min, median and max over the rounds, and the ratio hook / bare
// per round. The server holds recorded data until its buffer fills or it
// flushes its clients; a round trip after the press makes it flush, as a
// desktop's busy clients keep doing.
//
//   bench_inputhook --program PID [rounds] [seconds]
//
// measures the hook inside a running program instead (for example the tavo
// that bench_idletracking signed in and left tracking): per round the
// round's seconds (default 16) without input and as many at 1000 moves/s,
// the program's time on a processor (every thread, scheduler statistics)
// and the bare client's; the hook's share in the program is the program's
// moving time less its idle time, against the bare client's moving time.
//
// Last (Google Benchmark): dispatchPath, one X motion event through the
// translator and the worker's handling of a single move, in this process;
// hookThreadPath, one X motion event through the translator and the batch
// as on the hook-run thread.

#include "benchspread.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "platform/inputhook/xeventtranslator.h"
#include "platform/inputhook/xkeylookup.h"
#include "platform/inputhook/xpacketreader.h"
#include "tracking/hookrecordbatch.h"
#include "tracking/keymouseeventstracker.h"
#include "tracking/uiohookworker.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/extensions/recordproto.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

// A round at 1000 moves/s, by default; and one without input.
constexpr int kRoundSeconds = 16;
constexpr int kIdleSeconds = 3;
constexpr int kMovesPerSecond = 1000;
constexpr int kPresses = 20;

std::int64_t monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The thread that reads the recorded data, in each recorder.
constexpr char kHookThread[] = "hook-run";
constexpr char kBareThread[] = "bare-record";
constexpr char kRawThread[] = "raw-record";

// Of this process's thread of that name (scheduler statistics): the
// seconds on a processor (user and kernel time) and how many times it ran
// (a wake-up each, for a thread that waits for its data); zeros when there
// is none.
std::string threadStat(const char *name)
{
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + tid + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile stat(tasks + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            break;
        const QList<QByteArray> fields = stat.readAll().trimmed().split(' ');
        return std::to_string(fields.value(0).toDouble() / 1e9) + " "
            + fields.value(2).toStdString();
    }
    return "0 0";
}

void say(const std::string &line)
{
    const std::string text = line + "\n";
    const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
    (void)written;
}

// ---- the parties ------------------------------------------------------------

// A context that records every client's device events, as the hook's does;
// made on the server before this returns.
XRecordContext createDeviceContext(Display *control)
{
    XRecordRange *range = XRecordAllocRange();
    range->device_events.first = KeyPress;
    range->device_events.last = MotionNotify;
    XRecordClientSpec clients = XRecordAllClients;
    const XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
    XFree(range);
    XSync(control, False);
    return context;
}

// Ends the recording, waits for the thread that read it and frees the
// context with its connection.
void disableContext(Display *control, XRecordContext context, std::thread &reader)
{
    XRecordDisableContext(control, context);
    XSync(control, False);
    reader.join();
    XRecordFreeContext(control, context);
    XCloseDisplay(control);
}

// The reference receiver: a RECORD client that only counts device events.
class BareRecorder
{
public:
    bool start()
    {
        m_control = XOpenDisplay(nullptr);
        m_data = XOpenDisplay(nullptr);
        if (!m_control || !m_data)
            return false;
        m_context = createDeviceContext(m_control);
        m_watchedKey = XKeysymToKeycode(m_control, XK_k);
        m_thread = std::thread([this] {
            pthread_setname_np(pthread_self(), kBareThread);
            XRecordEnableContext(m_data, m_context, &BareRecorder::intercept,
                                 reinterpret_cast<XPointer>(this));
        });
        while (!m_started.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    void stop()
    {
        disableContext(m_control, m_context, m_thread);
        XCloseDisplay(m_data);
    }
    int count() const { return m_count.load(); }

private:
    static void intercept(XPointer closure, XRecordInterceptData *data)
    {
        auto *self = reinterpret_cast<BareRecorder *>(closure);
        if (data->category == XRecordStartOfData) {
            self->m_started.store(true);
        } else if (data->category == XRecordFromServer) {
            self->m_count.fetch_add(1, std::memory_order_relaxed);
            if ((data->data[0] & 0x7f) == KeyPress && data->data[1] == self->m_watchedKey)
                say("hot " + std::to_string(monotonicNs()));
        }
        XRecordFreeData(data);
    }

    Display *m_control = nullptr;
    Display *m_data = nullptr;
    XRecordContext m_context = 0;
    std::thread m_thread;
    std::atomic<bool> m_started {false};
    std::atomic<int> m_count {0};
    int m_watchedKey = -1;
};

// The cheapest receiver of the same data: a RECORD client that reads the
// recorded data's connection straight from its socket, one blocking read
// per wake-up as the hook does, and only counts the events of each reply;
// no library on the way. Xlib's client above waits in poll and reads twice
// per wake-up, and allocates each event: the hook is measured against both.
class RawRecorder
{
public:
    bool start()
    {
        m_control = XOpenDisplay(nullptr);
        m_data = xcb_connect(nullptr, nullptr);
        if (!m_control || xcb_connection_has_error(m_data))
            return false;
        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_data, &m_record);
        if (!extension || !extension->present)
            return false;
        m_context = createDeviceContext(m_control);
        const int fd = xcb_get_file_descriptor(m_data);
        xRecordEnableContextReq request {};
        request.reqType = extension->major_opcode;
        request.recordReqType = X_RecordEnableContext;
        request.length = sz_xRecordEnableContextReq / 4;
        request.context = static_cast<CARD32>(m_context);
        if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) < 0
            || send(fd, &request, sz_xRecordEnableContextReq, MSG_NOSIGNAL)
                != sz_xRecordEnableContextReq)
            return false;
        m_thread = std::thread([this, fd] {
            pthread_setname_np(pthread_self(), kRawThread);
            read(fd);
        });
        while (!m_started.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    void stop()
    {
        disableContext(m_control, m_context, m_thread);
        xcb_disconnect(m_data);
    }
    int count() const { return m_count.load(); }

private:
    // Until the recording ends: each reply of the enable request is its
    // category and the events (32 bytes each, without time stamps).
    void read(int fd)
    {
        XPacketReader reader(fd);
        while (reader.fill()) {
            XPacketReader::Packet packet;
            while (reader.next(packet)) {
                if ((packet.data[0] & 0x7f) != X_Reply)
                    continue;
                switch (packet.data[1]) {
                case XRecordStartOfData:
                    m_started.store(true);
                    break;
                case XRecordFromServer:
                    m_count.fetch_add(int((packet.size - sz_xRecordEnableContextReply) / 32),
                                      std::memory_order_relaxed);
                    break;
                case XRecordEndOfData:
                    return;
                default:
                    break;
                }
            }
        }
        m_started.store(true); // the connection failed: start() waits no longer
    }

    Display *m_control = nullptr;
    xcb_connection_t *m_data = nullptr;
    xcb_extension_t m_record {"RECORD", 0};
    XRecordContext m_context = 0;
    std::thread m_thread;
    std::atomic<bool> m_started {false};
    std::atomic<int> m_count {0};
};

bool startHook()
{
    QEventLoop loop;
    bool started = false;
    const QMetaObject::Connection connection
        = QObject::connect(UiohookWorker::instance(), &UiohookWorker::started, &loop, [&] {
              started = true;
              loop.quit();
          });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    KeyMouseEventsTracker::instance()->start();
    loop.exec();
    // A timer runs: moves are measured.
    Globals::instance().setTracking(true);
    QObject::disconnect(connection);
    return started;
}

// A recorder process: "ready" once recording, then on each "cpu" line from
// the driver its CPU seconds and the mouse and keyboard events it counted,
// "hot <ns>" whenever the hot key arrives, and it ends on "quit".
int runParty(const QString &party)
{
    const bool hook = party == QLatin1String("hook");
    const bool raw = party == QLatin1String("raw");
    BareRecorder bare;
    RawRecorder rawReader;
    GlobalHotKey hotKey;
    if (hook) {
        if (!hotKey.setShortcut(QStringLiteral("CTRL+SHIFT+K")) || !startHook())
            return 1;
        QObject::connect(&hotKey, &GlobalHotKey::activated,
                         [] { say("hot " + std::to_string(monotonicNs())); });
    } else if (raw ? !rawReader.start() : !bare.start()) {
        return 1;
    }
    KeyMouseEventsTracker *tracker = KeyMouseEventsTracker::instance();
    // The processor time of the answers themselves (reading the threads'
    // statistics, writing the line) is the driver's, not the recorder's: it
    // is left out of the time reported.
    double answering = 0;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, std::size_t(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string command = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (command == "cpu") {
                const double asked = processCpuSeconds();
                const long events = hook ? long(tracker->mouseCount()) + tracker->keyCount()
                    : raw                ? rawReader.count()
                                         : bare.count();
                say("cpu " + std::to_string(asked - answering) + " " + std::to_string(events) + " "
                    + threadStat(hook      ? kHookThread
                                     : raw ? kRawThread
                                           : kBareThread));
                answering += processCpuSeconds() - asked;
            } else if (command == "quit") {
                QCoreApplication::quit();
            }
        }
    });
    say("ready");
    QCoreApplication::exec();
    if (hook)
        KeyMouseEventsTracker::instance()->stopUiohookWorker();
    else if (raw)
        rawReader.stop();
    else
        bare.stop();
    return 0;
}

// ---- the driver -------------------------------------------------------------

void printRow(const char *name, const std::vector<double> &values, const char *unit)
{
    const Spread s = spreadOf(values);
    std::printf("  %-34s %9.3f %9.3f %9.3f  %s\n", name, s.min, s.median, s.max, unit);
}

std::vector<double> ratios(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        r.push_back(b[i] > 0 ? a[i] / b[i] : 0);
    return r;
}

// One recorder process and the lines it wrote.
class Party
{
public:
    bool start(const QString &name)
    {
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--party"), name});
        return m_process.waitForStarted(10000) && waitLine("ready", 20000).size() > 0;
    }
    void quit()
    {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    struct Cpu
    {
        double process = 0; // seconds, every thread
        long events = 0; // counted so far
        double reader = 0; // seconds of the thread that reads the recorded data
        long readerRuns = 0; // the times that thread ran
    };
    Cpu cpu()
    {
        m_process.write("cpu\n");
        const QStringList words = waitLine("cpu", 10000).split(QLatin1Char(' '));
        return {words.value(1).toDouble(), words.value(2).toLong(), words.value(3).toDouble(),
                words.value(4).toLong()};
    }
    // The next "hot" time after press (ns), or -1.
    double latencyMs(std::int64_t pressNs, int timeoutMs)
    {
        const QString line = waitLine("hot", timeoutMs);
        if (line.isEmpty())
            return -1;
        return (line.section(QLatin1Char(' '), 1).toLongLong() - pressNs) / 1e6;
    }
    void dropHotLines()
    {
        m_lines.erase(
            std::remove_if(m_lines.begin(), m_lines.end(),
                           [](const QString &l) { return l.startsWith(QLatin1String("hot")); }),
            m_lines.end());
    }

private:
    QString waitLine(const char *word, int timeoutMs)
    {
        const auto deadline
            = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            for (auto it = m_lines.begin(); it != m_lines.end(); ++it) {
                if (it->startsWith(QLatin1String(word))) {
                    const QString line = *it;
                    m_lines.erase(it);
                    return line;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return QString();
            if (m_process.canReadLine() || m_process.waitForReadyRead(int(left.count()))) {
                while (m_process.canReadLine())
                    m_lines << QString::fromLatin1(m_process.readLine()).trimmed();
            } else if (m_process.state() != QProcess::Running) {
                return QString();
            }
        }
    }

    QProcess m_process;
    QStringList m_lines;
};

// Seconds on a processor of every thread of a process (scheduler
// statistics, nanoseconds); threads that ended meanwhile are not counted.
double programCpuSeconds(long pid)
{
    double total = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
        if (file.open(QIODevice::ReadOnly))
            total += file.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

// Sends count motion events through XTEST, paced at perSecond (0: at once).
void generateMotion(int count, int perSecond)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        XTestFakeMotionEvent(display, -1, 100 + i % 61, 100 + i % 37, CurrentTime);
        if (perSecond > 0) {
            XFlush(display);
            std::this_thread::sleep_until(
                start + std::chrono::microseconds(1000000LL * (i + 1) / perSecond));
        } else if (i % 5000 == 4999) {
            XSync(display, False);
        }
    }
    XSync(display, False);
    XCloseDisplay(display);
}

// One recorder's figures of each round: its share of a core (the whole
// process and the thread that reads the recorded data), the times that
// thread ran and its time per run (microseconds).
struct RecorderShares
{
    std::vector<double> process, reader, runUs;
    std::vector<long> runs;

    void add(const Party::Cpu &start, const Party::Cpu &end, double seconds)
    {
        const long ran = end.readerRuns - start.readerRuns;
        process.push_back(100 * (end.process - start.process) / seconds);
        reader.push_back(100 * (end.reader - start.reader) / seconds);
        runs.push_back(ran);
        runUs.push_back(ran > 0 ? 1e6 * (end.reader - start.reader) / ran : 0);
    }
    std::vector<double> wakeUps() const { return std::vector<double>(runs.begin(), runs.end()); }
    std::vector<double> others() const
    {
        std::vector<double> rest;
        for (std::size_t i = 0; i < process.size(); ++i)
            rest.push_back(process[i] - reader[i]);
        return rest;
    }
};

struct Shares
{
    RecorderShares hook, bare, raw;
};

// Each recorder's share of a core while moves go out at the rate for the
// seconds (none at all for a rate of 0).
void cpuRound(Party &hook, Party &bare, Party &raw, int perSecond, int roundSeconds, Shares &shares)
{
    const Party::Cpu hookStart = hook.cpu();
    const Party::Cpu bareStart = bare.cpu();
    const Party::Cpu rawStart = raw.cpu();
    const auto start = std::chrono::steady_clock::now();
    if (perSecond > 0)
        generateMotion(perSecond * roundSeconds, perSecond);
    else
        std::this_thread::sleep_for(std::chrono::seconds(roundSeconds));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the last batch
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    shares.hook.add(hookStart, hook.cpu(), seconds);
    shares.bare.add(bareStart, bare.cpu(), seconds);
    shares.raw.add(rawStart, raw.cpu(), seconds);
}

// Every round of cpuRound at 1000 moves/s: the shares side by side, and what
// each reading thread spent per wake-up (runs, microseconds per run).
void printCpuRounds(const Shares &busy)
{
    std::printf("per round at 1000 moves/s  hook %%  bare %%   raw %%  hook/bare  hook/raw"
                "   runs us/run (hook, bare, raw)\n");
    for (std::size_t i = 0; i < busy.hook.process.size(); ++i) {
        const double hook = busy.hook.process[i];
        const double bare = busy.bare.process[i];
        const double raw = busy.raw.process[i];
        std::printf("  round %-2zu %15.3f %7.3f %7.3f %10.3f %9.3f   %4ld %5.1f, %4ld %5.1f, "
                    "%4ld %5.1f\n",
                    i + 1, hook, bare, raw, bare > 0 ? hook / bare : 0, raw > 0 ? hook / raw : 0,
                    busy.hook.runs[i], busy.hook.runUs[i], busy.bare.runs[i], busy.bare.runUs[i],
                    busy.raw.runs[i], busy.raw.runUs[i]);
    }
}

// kPresses hot-key presses among moves at 1000/s; each recorder's median and
// worst latency of the round.
void latencyRound(Display *display, Party &hook, Party &bare, std::vector<double> &hookMedian,
                  std::vector<double> &bareMedian, std::vector<double> &hookWorst,
                  std::vector<double> &bareWorst)
{
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode k = XKeysymToKeycode(display, XK_k);
    const auto key = [display](KeyCode code, bool down) {
        XTestFakeKeyEvent(display, code, down, CurrentTime);
        XFlush(display);
    };
    std::thread motion(generateMotion, kMovesPerSecond * kPresses / 20, kMovesPerSecond);
    std::vector<double> h, b;
    for (int press = 0; press < kPresses; ++press) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + press % 7));
        key(control, true);
        key(shift, true);
        XSync(display, False);
        hook.dropHotLines();
        bare.dropHotLines();
        const std::int64_t pressed = monotonicNs();
        key(k, true);
        XSync(display, False);
        h.push_back(hook.latencyMs(pressed, 2000));
        b.push_back(bare.latencyMs(pressed, 2000));
        key(k, false);
        key(shift, false);
        key(control, false);
    }
    motion.join();
    std::sort(h.begin(), h.end());
    std::sort(b.begin(), b.end());
    hookMedian.push_back(h[h.size() / 2]);
    bareMedian.push_back(b[b.size() / 2]);
    hookWorst.push_back(h.front() < 0 ? 9999 : h.back()); // a lost press shows as 9999
    bareWorst.push_back(b.front() < 0 ? 9999 : b.back());
}

void latencyRounds(Display *display, Party &hook, Party &bare, int rounds, const char *title)
{
    std::vector<double> hm, bm, hw, bw;
    for (int round = 0; round < rounds; ++round)
        latencyRound(display, hook, bare, hm, bm, hw, bw);
    std::printf("%s                              min    median       max\n", title);
    printRow("hook, median of the round", hm, "ms");
    printRow("bare RECORD, median of the round", bm, "ms");
    printRow("hook, worst of the round", hw, "ms");
    printRow("bare RECORD, worst of the round", bw, "ms");
}

int runProgramRounds(long pid, int rounds, int roundSeconds)
{
    Party bare;
    if (!QFile::exists(QStringLiteral("/proc/%1/task").arg(pid))
        || !bare.start(QStringLiteral("bare"))) {
        std::fprintf(stderr, "bench_inputhook: no program %ld or no bare client\n", pid);
        return 1;
    }
    std::vector<double> idle, moving, bareMoving, hookShare, ratio;
    for (int round = 0; round < rounds; ++round) {
        for (const int perSecond : {0, kMovesPerSecond}) {
            const double programStart = programCpuSeconds(pid);
            const double bareStart = bare.cpu().process;
            const auto start = std::chrono::steady_clock::now();
            if (perSecond > 0)
                generateMotion(perSecond * roundSeconds, perSecond);
            else
                std::this_thread::sleep_for(std::chrono::seconds(roundSeconds));
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the last batch
            const double seconds
                = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double program = 100 * (programCpuSeconds(pid) - programStart) / seconds;
            const double bareShare = 100 * (bare.cpu().process - bareStart) / seconds;
            (perSecond > 0 ? moving : idle).push_back(program);
            if (perSecond > 0)
                bareMoving.push_back(bareShare);
        }
        hookShare.push_back(moving.back() - idle.back());
        ratio.push_back(bareMoving.back() > 0 ? hookShare.back() / bareMoving.back() : 0);
    }
    std::printf("program %ld, %% of a core (%d rounds of %d s)    min    median       max\n", pid,
                rounds, roundSeconds);
    printRow("program without input", idle, "%");
    printRow("program at 1000 moves/s", moving, "%");
    printRow("program: moving less idle", hookShare, "%");
    printRow("bare RECORD at 1000 moves/s", bareMoving, "%");
    printRow("(moving less idle) / bare", ratio, "x");
    bare.quit();
    std::fflush(stdout);
    return 0;
}

int runDriver(int rounds, long movesBefore, int roundSeconds)
{
    Display *display = XOpenDisplay(nullptr);
    Party hook;
    Party bare;
    Party raw;
    if (!display || !hook.start(QStringLiteral("hook")) || !bare.start(QStringLiteral("bare"))
        || !raw.start(QStringLiteral("raw"))) {
        std::fprintf(stderr, "bench_inputhook: no display or a recorder did not start\n");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Shares busy, idle;
    for (int round = 0; round < rounds; ++round) {
        cpuRound(hook, bare, raw, kMovesPerSecond, roundSeconds, busy);
        cpuRound(hook, bare, raw, 0, kIdleSeconds, idle);
    }
    std::printf("cpu, %% of a core (%d rounds of %d s)          min    median       max\n", rounds,
                roundSeconds);
    printRow("hook at 1000 moves/s", busy.hook.process, "%");
    printRow("bare RECORD at 1000 moves/s", busy.bare.process, "%");
    printRow("raw RECORD reader at 1000 moves/s", busy.raw.process, "%");
    printRow("hook / bare at 1000 moves/s", ratios(busy.hook.process, busy.bare.process), "x");
    printRow("hook / raw reader at 1000 moves/s", ratios(busy.hook.process, busy.raw.process), "x");
    printRow("hook idle", idle.hook.process, "%");
    printRow("bare RECORD idle", idle.bare.process, "%");
    printRow("raw RECORD reader idle", idle.raw.process, "%");
    std::printf("the thread that reads the recorded data, at 1000 moves/s\n");
    printRow("hook-run thread", busy.hook.reader, "%");
    printRow("bare RECORD thread", busy.bare.reader, "%");
    printRow("raw RECORD reader thread", busy.raw.reader, "%");
    printRow("hook-run / bare thread", ratios(busy.hook.reader, busy.bare.reader), "x");
    printRow("hook-run / raw reader thread", ratios(busy.hook.reader, busy.raw.reader), "x");
    printRow("hook, the other threads", busy.hook.others(), "%");
    printRow("bare RECORD, the other threads", busy.bare.others(), "%");
    printRow("raw RECORD reader, the other threads", busy.raw.others(), "%");
    printRow("hook-run thread, wake-ups", busy.hook.wakeUps(), "");
    printRow("bare RECORD thread, wake-ups", busy.bare.wakeUps(), "");
    printRow("raw RECORD reader thread, wake-ups", busy.raw.wakeUps(), "");
    printRow("hook-run thread per wake-up", busy.hook.runUs, "us");
    printRow("bare RECORD thread per wake-up", busy.bare.runUs, "us");
    printRow("raw RECORD reader per wake-up", busy.raw.runUs, "us");
    printCpuRounds(busy);
    std::fflush(stdout);

    latencyRounds(display, hook, bare, rounds, "hot-key latency, fresh");
    std::fflush(stdout);
    if (movesBefore > 0) {
        const long hookBefore = hook.cpu().events;
        const long bareBefore = bare.cpu().events;
        generateMotion(int(movesBefore), 0);
        // Until both counted every move (the hook counts what it folded).
        for (int wait = 0; wait < 600; ++wait) {
            if (hook.cpu().events - hookBefore >= movesBefore
                && bare.cpu().events - bareBefore >= movesBefore)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::printf("moves counted: hook %ld, bare %ld of %ld\n", hook.cpu().events - hookBefore,
                    bare.cpu().events - bareBefore, movesBefore);
        char title[80];
        std::snprintf(title, sizeof title, "hot-key latency after %ld moves", movesBefore);
        latencyRounds(display, hook, bare, rounds, title);
    }
    hook.quit();
    bare.quit();
    raw.quit();
    XCloseDisplay(display);
    std::fflush(stdout);
    return 0;
}

class NoKeys : public XKeyLookup
{
public:
    std::uint16_t rawCode(unsigned keycode) override { return std::uint16_t(keycode); }
    char32_t character(unsigned, unsigned) override { return 0; }
};

// One motion event through the translator and the worker's handling of a
// single move, in one thread.
void dispatchPath(benchmark::State &state)
{
    NoKeys keys;
    KeyMouseEventsTracker::instance(); // counts the moves, as in the program
    UiohookWorker *worker = UiohookWorker::instance();
    XEventTranslator translator(
        keys, [worker](InputEventRecord::Body &body) { worker->dispatchHookRecord(&body); });
    Globals::instance().setTracking(true);
    XDeviceEvent event;
    event.type = MotionNotify;
    std::uint64_t time = 1700000000000;
    int i = 0;
    for (auto _ : state) {
        event.rootX = 100 + (i & 7);
        event.rootY = 200 + (++i & 3);
        translator.translate(event, ++time);
    }
    Globals::instance().setTracking(false);
    state.SetItemsProcessed(state.iterations());
}

// One X motion event on the hook-run thread: the translator, the batch's
// append and round end (the batch posts nothing: moves fold while the GUI
// thread's take is scheduled).
void hookThreadPath(benchmark::State &state)
{
    NoKeys keys;
    HookRecordBatch batch([] {});
    XEventTranslator translator(keys,
                                [&batch](InputEventRecord::Body &body) { batch.append(body); });
    XDeviceEvent event;
    event.type = MotionNotify;
    std::uint64_t time = 1700000000000;
    int i = 0;
    std::vector<HookRecordBatch::Entry> entries;
    translator.translate(event, ++time);
    batch.roundEnd();
    batch.takePosted(entries);
    for (auto _ : state) {
        event.rootX = 100 + (i & 7);
        event.rootY = 200 + (++i & 3);
        translator.translate(event, ++time);
        batch.roundEnd();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(dispatchPath);
BENCHMARK(hookThreadPath);

int main(int argc, char **argv)
{
    // The hook talks to DISPLAY itself; the screens of the distances are
    // the offscreen ones.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2 && args.at(1) == QLatin1String("--party"))
        return runParty(args.at(2));
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_inputhook: DISPLAY must be set\n");
        return 1;
    }
    if (args.size() > 2 && args.at(1) == QLatin1String("--program"))
        return runProgramRounds(args.at(2).toLong(),
                                args.size() > 3 ? qMax(1, args.at(3).toInt()) : 5,
                                args.size() > 4 ? qMax(1, args.at(4).toInt()) : kRoundSeconds);
    const int rounds = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 5;
    const long moves = args.size() > 2 ? args.at(2).toLong() : 1000000;
    const int seconds = args.size() > 3 ? qMax(1, args.at(3).toInt()) : kRoundSeconds;
    const int status = runDriver(rounds, moves, seconds);
    int benchArgc = 1;
    benchmark::Initialize(&benchArgc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return status;
}
