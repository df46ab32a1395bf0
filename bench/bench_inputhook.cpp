// The input hook's event path.
//
// dispatchPath: one X motion event through the translator, the worker's
// dispatch and the tracker's distance arithmetic, all in one thread: the
// CPU the program spends per event.
//
// recordedBurst/*: a burst of XTEST motion events through the X server;
// how many events per second reach the counters of the running hook,
// against a bare RECORD client that only counts what it receives. Moves
// reach the hook's counters in batches, the last one up to
// HookRecordBatch::kDelayMs after it arrived: the hook's time includes that
// wait.
//
// cpuAtRate/*: the process's CPU time (without the thread that generates the
// events) while the server sends 1000 motion events per second, and with
// none at all, for the running hook and for the bare RECORD client; both
// run the same Qt event loop meanwhile. idleSleepPollReference is what a
// watch that polls its display and sleeps 1 ms between polls would cost.
//
// hotKeyLatency/*: XTEST presses a registered hot key, with the mouse still
// or moving at 1000 events per second; the time from the press leaving for
// the server to the hot key's activated() signal, and for the bare RECORD
// client to the press's arrival (median and worst of the run). The server
// holds recorded data until its buffer fills or it flushes its clients; a
// round trip after the press makes it flush, as a desktop's busy clients do.
//
// The recorded cases need a display with RECORD and XTEST (DISPLAY).

#include "core/globalhotkey.h"
#include "core/globals.h"
#include "platform/inputhook/xeventtranslator.h"
#include "platform/inputhook/xkeylookup.h"
#include "tracking/keymouseeventstracker.h"
#include "tracking/uiohookworker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace {

constexpr int kBurst = 20000;
constexpr int kRateSeconds = 3;

class NoKeys : public XKeyLookup
{
public:
    std::uint16_t rawCode(unsigned keycode) override { return std::uint16_t(keycode); }
    char32_t character(unsigned, unsigned) override { return 0; }
};

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Waits in the Qt event loop (so queued signals are handled) for ms.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Generates motion events through XTEST on a connection of its own.
// With a rate of 0 it sends count events at once; otherwise it paces them
// for the given time. Returns its own CPU time.
double generateMotion(int count, int perSecond)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    const double cpuStart = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        XTestFakeMotionEvent(display, -1, 100 + (i % 2) * 7, 100 + (i % 3) * 5, CurrentTime);
        if (perSecond > 0) {
            XFlush(display);
            std::this_thread::sleep_until(
                start + std::chrono::microseconds(1000000LL * (i + 1) / perSecond));
        }
    }
    XSync(display, False);
    const double cpu = threadCpuSeconds() - cpuStart;
    XCloseDisplay(display);
    return cpu;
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
        XRecordRange *range = XRecordAllocRange();
        range->device_events.first = KeyPress;
        range->device_events.last = MotionNotify;
        XRecordClientSpec clients = XRecordAllClients;
        m_context = XRecordCreateContext(m_control, 0, &clients, 1, &range, 1);
        XFree(range);
        XSync(m_control, False);
        m_thread = std::thread([this] {
            XRecordEnableContext(m_data, m_context, &BareRecorder::intercept,
                                 reinterpret_cast<XPointer>(this));
        });
        while (!m_started.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    void stop()
    {
        XRecordDisableContext(m_control, m_context);
        XSync(m_control, False);
        m_thread.join();
        XRecordFreeContext(m_control, m_context);
        XCloseDisplay(m_data);
        XCloseDisplay(m_control);
    }
    int count() const { return m_count.load(); }
    // Presses of one key code.
    void watchKey(int keycode) { m_watchedKey.store(keycode); }
    int keyPresses() const { return m_keys.load(); }

private:
    static void intercept(XPointer closure, XRecordInterceptData *data)
    {
        auto *self = reinterpret_cast<BareRecorder *>(closure);
        if (data->category == XRecordStartOfData) {
            self->m_started.store(true);
        } else if (data->category == XRecordFromServer) {
            self->m_count.fetch_add(1);
            if ((data->data[0] & 0x7f) == KeyPress && data->data[1] == self->m_watchedKey.load())
                self->m_keys.fetch_add(1);
        }
        XRecordFreeData(data);
    }

    Display *m_control = nullptr;
    Display *m_data = nullptr;
    XRecordContext m_context = 0;
    std::thread m_thread;
    std::atomic<bool> m_started {false};
    std::atomic<int> m_count {0};
    std::atomic<int> m_keys {0};
    std::atomic<int> m_watchedKey {-1};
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

void stopHook()
{
    Globals::instance().setTracking(false);
    KeyMouseEventsTracker::instance()->stopUiohookWorker();
}

void dispatchPath(benchmark::State &state)
{
    NoKeys keys;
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

void recordedBurst(benchmark::State &state, bool hook)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("no display");
        return;
    }
    KeyMouseEventsTracker *tracker = KeyMouseEventsTracker::instance();
    BareRecorder bare;
    if (hook ? !startHook() : !bare.start()) {
        state.SkipWithError("recording did not start");
        return;
    }
    for (auto _ : state) {
        tracker->resetCounts();
        const int before = bare.count();
        QElapsedTimer timer;
        timer.start();
        std::thread generator(generateMotion, kBurst, 0);
        const auto received = [&] {
            return hook ? tracker->mouseCount() : bare.count() - before;
        };
        while (received() < kBurst && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double seconds = timer.nsecsElapsed() / 1e9;
        generator.join();
        state.SetIterationTime(seconds);
        state.counters["events_per_second"] = received() / seconds;
    }
    if (hook)
        stopHook();
    else
        bare.stop();
    spin(100);
}

void cpuAtRate(benchmark::State &state, int perSecond, bool hook)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("no display");
        return;
    }
    BareRecorder bare;
    if (hook ? !startHook() : !bare.start()) {
        state.SkipWithError("recording did not start");
        return;
    }
    spin(200);
    for (auto _ : state) {
        double generatorCpu = 0;
        const double cpuStart = processCpuSeconds();
        const double mainStart = threadCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        std::thread generator([&] {
            if (perSecond > 0)
                generatorCpu = generateMotion(perSecond * kRateSeconds, perSecond);
            else
                std::this_thread::sleep_for(std::chrono::seconds(kRateSeconds));
        });
        while (timer.elapsed() < kRateSeconds * 1000)
            spin(50);
        generator.join();
        spin(50); // the last queued events
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double cpu = processCpuSeconds() - cpuStart - generatorCpu;
        state.SetIterationTime(seconds);
        state.counters["cpu_percent"] = 100 * cpu / seconds;
        state.counters["gui_thread_percent"] = 100 * (threadCpuSeconds() - mainStart) / seconds;
    }
    if (hook)
        stopHook();
    else
        bare.stop();
    spin(100);
}

// From a key press leaving for the server to the hot key's activated()
// (hook) or to the press reaching the bare RECORD client.
void hotKeyLatency(benchmark::State &state, bool hook, int motionPerSecond)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("no display");
        return;
    }
    GlobalHotKey hotKey;
    BareRecorder bare;
    Display *display = XOpenDisplay(nullptr);
    if (!display || !hotKey.setShortcut(QStringLiteral("CTRL+SHIFT+K"))
        || (hook ? !startHook() : !bare.start())) {
        state.SkipWithError("no hot key or recording");
        if (display)
            XCloseDisplay(display);
        return;
    }
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode k = XKeysymToKeycode(display, XK_k);
    bare.watchKey(k);
    std::vector<double> latencies;
    int activations = 0;
    QObject::connect(&hotKey, &GlobalHotKey::activated, [&] { ++activations; });
    const auto key = [display](KeyCode code, bool down) {
        XTestFakeKeyEvent(display, code, down, CurrentTime);
        XFlush(display);
    };
    for (auto _ : state) {
        constexpr int presses = 20;
        std::thread motion(generateMotion, motionPerSecond * presses / 20, motionPerSecond);
        for (int press = 0; press < presses; ++press) {
            spin(40 + press % 7); // lands anywhere among the moves
            key(control, true);
            key(shift, true);
            XSync(display, False);
            const int before = hook ? activations : bare.keyPresses();
            const auto pressed = std::chrono::steady_clock::now();
            key(k, true);
            // The reply makes the server flush its clients, the recorded
            // data with them, as the busy clients of a desktop keep doing.
            XSync(display, False);
            QElapsedTimer waited;
            waited.start();
            while ((hook ? activations : bare.keyPresses()) == before && waited.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            latencies.push_back(std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - pressed)
                                    .count());
            key(k, false);
            key(shift, false);
            key(control, false);
        }
        motion.join();
    }
    if (hook)
        stopHook();
    else
        bare.stop();
    XCloseDisplay(display);
    std::sort(latencies.begin(), latencies.end());
    if (hook)
        state.counters["fired"] = activations;
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["worst_ms"] = latencies.back();
    spin(100);
}

// The reference for an idle watch: poll the display, sleep 1 ms, repeat.
void idleSleepPollReference(benchmark::State &state)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        const double cpuStart = threadCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kRateSeconds * 1000) {
            if (XPending(display) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        state.counters["cpu_percent"] = 100 * (threadCpuSeconds() - cpuStart) / seconds;
    }
    XCloseDisplay(display);
}

} // namespace

BENCHMARK(dispatchPath);
BENCHMARK_CAPTURE(recordedBurst, hook, true)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(recordedBurst, bareRecord, false)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(cpuAtRate, hook_1000_per_second, 1000, true)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(cpuAtRate, bareRecord_1000_per_second, 1000, false)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(cpuAtRate, hook_idle, 0, true)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(cpuAtRate, bareRecord_idle, 0, false)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(hotKeyLatency, hook_idle, true, 0)->Iterations(1);
BENCHMARK_CAPTURE(hotKeyLatency, bareRecord_idle, false, 0)->Iterations(1);
BENCHMARK_CAPTURE(hotKeyLatency, hook_1000_per_second, true, 1000)->Iterations(1);
BENCHMARK_CAPTURE(hotKeyLatency, bareRecord_1000_per_second, false, 1000)->Iterations(1);
BENCHMARK(idleSleepPollReference)->UseManualTime()->Iterations(1);

int main(int argc, char **argv)
{
    // The hook talks to DISPLAY itself; the screens of the distances are
    // the offscreen ones.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    KeyMouseEventsTracker::instance()->stopUiohookWorker();
    return 0;
}
