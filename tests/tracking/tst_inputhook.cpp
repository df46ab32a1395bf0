// End to end on the test display: xdotool types, clicks and moves through
// XTEST, the X server records it, and the hook's events reach the tracker's
// counters and signals.
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/helperinputgates.h"
#include "testneeds.h"
#include "tracking/cursorposbuffer.h"
#include "tracking/keymouseeventstracker.h"
#include "tracking/uiohookworker.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <QDateTime>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

const QString kXdotool = QStringLiteral("/usr/bin/xdotool");
const QString kSetxkbmap = QStringLiteral("/usr/bin/setxkbmap");
constexpr int kWaitMs = 10000;

bool run(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

bool xdotool(const QString &commandLine)
{
    return run(kXdotool, commandLine.split(QLatin1Char(' ')));
}

bool lockKeyboardGroup(int group)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const bool locked = XkbLockGroup(display, XkbUseCoreKbd, unsigned(group));
    XSync(display, False);
    XCloseDisplay(display);
    return locked;
}

QStringList strings(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &arguments : spy)
        list << arguments.first().toString();
    return list;
}

} // namespace

class TestInputHook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keys();
    void mouse();
    void countsDoNotWaitForTheGuiThread();
    void tickTakesWaitingMoves();
    void cursorTrailTakesWaitingMoves();
    void armedTrailKeepsEveryMove();
    void postedClick();
    void hotKeyAfterManyMoves();
    void keyboardGroupRestartsOnce();
    void stopAndStartAgain();
    void stopWhileEventsFlow();
    void cleanupTestCase();

private:
    KeyMouseEventsTracker *m_tracker = nullptr;
    UiohookWorker *m_worker = nullptr;
    bool m_layoutChanged = false;
};

void TestInputHook::initTestCase()
{
    TAVO_NEED(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test display");
    QVERIFY(QFile::exists(kXdotool));
    m_tracker = KeyMouseEventsTracker::instance();
    m_worker = UiohookWorker::instance();
    QSignalSpy started(m_worker, &UiohookWorker::started);
    m_tracker->start();
    QVERIFY(started.wait(kWaitMs));
    Globals::instance().setTracking(true);
}

void TestInputHook::keys()
{
    QSignalSpy pressed(m_tracker, &KeyMouseEventsTracker::keyPressed);
    QSignalSpy typed(m_tracker, &KeyMouseEventsTracker::keyTyped);
    QSignalSpy released(m_tracker, &KeyMouseEventsTracker::keyReleased);
    m_tracker->resetCounts();
    m_tracker->resetTotals();

    QVERIFY(xdotool(QStringLiteral("key --delay 30 a shift+b ctrl+c Return F5")));
    QTRY_COMPARE_WITH_TIMEOUT(released.size(), 7, kWaitMs);
    QCOMPARE(strings(pressed),
             (QStringList {"A", "SHIFT", "SHIFT+B", "CTRL", "CTRL+C", "ENTER", "F5"}));
    // Control+C and Enter type nothing that counts as text.
    QCOMPARE(strings(typed), (QStringList {"a", "B", "", ""}));
    QStringList releases = strings(released);
    releases.sort();
    QCOMPARE(releases, (QStringList {"A", "B", "C", "CTRL", "ENTER", "F5", "SHIFT"}));
    QCOMPARE(m_tracker->keyCount(), 7 + 4 + 7);
    QCOMPARE(m_tracker->keyboardKeystrokes(), 7);
    QCOMPARE(m_worker->lastKey(), QStringLiteral("F5"));
}

void TestInputHook::mouse()
{
    QSignalSpy before(m_tracker, &KeyMouseEventsTracker::mouseMoved);
    QVERIFY(xdotool(QStringLiteral("mousemove 200 300")));
    // Moves of earlier steps may still be waiting for their delivery.
    QTRY_VERIFY_WITH_TIMEOUT(
        !before.isEmpty() && before.last().first().toPoint() == QPoint(200, 300), kWaitMs);
    QSignalSpy moved(m_tracker, &KeyMouseEventsTracker::mouseMoved);
    QSignalSpy pressed(m_tracker, &KeyMouseEventsTracker::mousePressed);
    QSignalSpy released(m_tracker, &KeyMouseEventsTracker::mouseReleased);
    QSignalSpy wheel(m_worker, &UiohookWorker::mouseWheel);
    m_tracker->resetCounts();
    m_tracker->resetTotals();

    // The first move after the reset only sets the reference; then 100 px
    // and a right-button drag of 50 px.
    QVERIFY(xdotool(QStringLiteral("mousemove 210 310 mousemove 270 390 click 1 click 4")));
    QVERIFY(xdotool(QStringLiteral("mousedown 3 mousemove 300 430 mouseup 3")));
    QTRY_COMPARE_WITH_TIMEOUT(released.size(), 2, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(wheel.size(), 1, kWaitMs);

    // The first two moves may reach the tracker folded into one.
    QVERIFY(moved.size() == 2 || moved.size() == 3);
    QCOMPARE(moved.at(moved.size() - 2).first().toPoint(), QPoint(270, 390));
    QCOMPARE(moved.last().first().toPoint(), QPoint(300, 430));
    QCOMPARE(pressed.size(), 2);
    QCOMPARE(pressed.at(0).at(2).toInt(), 1); // left
    QCOMPARE(pressed.at(1).at(2).toInt(), 2); // right
    QCOMPARE(released.at(1).first().toPoint(), QPoint(300, 430));
    QCOMPARE(wheel.first().at(3).toInt(), -3);

    const double ppm = KeyMouseEventsTracker::pixelsPerMillimetre();
    QCOMPARE(m_tracker->mouseCursorDistance(), int(150 / ppm));
    QCOMPARE(m_tracker->mouseCursorDistanceNorm(), int(100 * 150 / (std::sqrt(2.0) * 1080)));
    QCOMPARE(m_tracker->mouseWheelDistance(), int(3 / ppm));
    QCOMPARE(m_tracker->mouseWheelDistanceNorm(), 1);
    QCOMPARE(m_tracker->mouseClicks(), 2);
    // Two moves, left press, release and click, one wheel step, right press,
    // drag and release.
    QCOMPARE(m_tracker->mouseCount(), 9);
}

// The hook's events are counted, and close the input helper's gates, on the
// hook's own thread once per read: neither waits for the GUI thread, which
// handles no event until the end here.
void TestInputHook::countsDoNotWaitForTheGuiThread()
{
    Globals::instance().helperGates().reset();
    QSignalSpy released(m_tracker, &KeyMouseEventsTracker::keyReleased);
    m_tracker->resetCounts();
    Display *display = XOpenDisplay(nullptr);
    QVERIFY(display);
    const KeyCode f9 = XKeysymToKeycode(display, XK_F9);
    XTestFakeMotionEvent(display, -1, 210, 220, CurrentTime);
    XTestFakeKeyEvent(display, f9, True, CurrentTime);
    XTestFakeKeyEvent(display, f9, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    const qint64 sent = QDateTime::currentMSecsSinceEpoch();
    QElapsedTimer waited;
    waited.start();
    while ((m_tracker->keyCount() < 2 || m_tracker->mouseCount() < 1) && waited.elapsed() < kWaitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QVERIFY(m_tracker->keyCount() >= 2);
    QVERIFY(m_tracker->mouseCount() >= 1);
    QVERIFY(Globals::isHelperInputIgnored());
    // A helper move of that moment is the hook's move seen twice.
    QVERIFY(!Globals::helperMouseGate(quint64(sent), 1));
    QVERIFY(released.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(released.size(), 1, kWaitMs);
    QCOMPARE(released.first().first().toString(), QStringLiteral("F9"));
    Globals::instance().helperGates().reset();
}

// Moves wait for a reader; the engine's tick, by its reset of the per-second
// counts, takes them into the travel totals without a wake-up of its own:
// no event is processed here.
void TestInputHook::tickTakesWaitingMoves()
{
    QSignalSpy moved(m_tracker, &KeyMouseEventsTracker::mouseMoved);
    const QPoint target(333, 222);
    QVERIFY(xdotool(QStringLiteral("mousemove %1 %2").arg(target.x()).arg(target.y())));
    QElapsedTimer waited;
    waited.start();
    const auto reached = [&moved, &target] {
        for (const QList<QVariant> &arguments : moved) {
            if (arguments.first().toPoint() == target)
                return true;
        }
        return false;
    };
    while (!reached() && waited.elapsed() < kWaitMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m_tracker->resetCounts();
    }
    QVERIFY(reached());
}

// Moves reach the GUI thread a while after they happened; a screenshot's
// trail takes the ones still waiting. No events are processed here, so only
// taking the trail can bring the move in.
void TestInputHook::cursorTrailTakesWaitingMoves()
{
    CursorPosBuffer trail;
    QSignalSpy moved(m_worker, &UiohookWorker::mouseMoved);
    const QPoint target(321, 234);
    QVERIFY(xdotool(QStringLiteral("mousemove %1 %2").arg(target.x()).arg(target.y())));
    QList<QPoint> positions;
    QElapsedTimer waited;
    waited.start();
    while (!positions.contains(target) && waited.elapsed() < kWaitMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        trail.start();
        positions = trail.takePositions();
    }
    QCOMPARE(positions.value(positions.size() - 1), target);
    QCOMPARE(moved.size(), 1);

    // A batch with a button event is left to its own delivery, in order.
    trail.start();
    QVERIFY(xdotool(QStringLiteral("mousemove 330 240 click 1")));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QVERIFY(trail.takePositions().isEmpty());
    QSignalSpy released(m_worker, &UiohookWorker::mouseReleased);
    QTRY_COMPARE_WITH_TIMEOUT(released.size(), 1, kWaitMs);
    QCOMPARE(moved.size(), 2);
    QCOMPARE(moved.last().first().toPoint(), QPoint(330, 240));
}

// Runs of moves fold on the hook's thread, except while a trail is armed:
// then every position reaches it.
void TestInputHook::armedTrailKeepsEveryMove()
{
    const QString moves
        = QStringLiteral("mousemove %1 300 mousemove %2 300 mousemove %3 300 click 1");
    QSignalSpy released(m_worker, &UiohookWorker::mouseReleased);
    QSignalSpy folded(m_worker, &UiohookWorker::mouseMovesFolded);
    CursorPosBuffer trail;
    trail.start();
    QVERIFY(xdotool(moves.arg(400).arg(410).arg(420)));
    QTRY_COMPARE_WITH_TIMEOUT(released.size(), 1, kWaitMs);
    const QList<QPoint> positions = trail.takePositions();
    QCOMPARE(positions.mid(positions.size() - 3),
             (QList<QPoint> {{400, 300}, {410, 300}, {420, 300}}));
    QVERIFY(folded.isEmpty());

    QVERIFY(xdotool(moves.arg(500).arg(510).arg(520)));
    QTRY_COMPARE_WITH_TIMEOUT(released.size(), 2, kWaitMs);
    QVERIFY(!folded.isEmpty());
    QCOMPARE(folded.last().at(1).toPoint(), QPoint(520, 300));
    QVERIFY(folded.last().at(3).toInt() >= 2);
}

void TestInputHook::postedClick()
{
    QSignalSpy pressed(m_tracker, &KeyMouseEventsTracker::mousePressed);
    QSignalSpy released(m_tracker, &KeyMouseEventsTracker::mouseReleased);
    m_worker->postMouseEvent(QPoint(640, 360), InputEventRecord::MousePressed, 1);
    m_worker->postMouseEvent(QPoint(640, 360), InputEventRecord::MouseReleased, 1);
    QTRY_COMPARE_WITH_TIMEOUT(released.size(), 1, kWaitMs);
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(m_worker->lastMousePos(), QPoint(640, 360));
}

// A long run of the hook that has seen many moves still delivers a hot key.
void TestInputHook::hotKeyAfterManyMoves()
{
    constexpr int kMoves = 100000;
    GlobalHotKey hotKey;
    // Not Ctrl+Shift: the nested server of the test display takes that
    // pair as its grab key.
    QVERIFY(hotKey.setShortcut(QStringLiteral("ALT+SHIFT+K")));
    QSignalSpy activated(&hotKey, &GlobalHotKey::activated);
    Display *display = XOpenDisplay(nullptr);
    QVERIFY(display);
    m_tracker->resetCounts();
    // Grabbed by this connection without any event selected, the moves reach
    // no window: another client under the pointer (the test script's nested
    // server) would otherwise answer each one. The hook records them anyway.
    const Window root = DefaultRootWindow(display);
    // A grab that another client still holds (a click just ended) goes soon.
    QTRY_COMPARE_WITH_TIMEOUT(XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync,
                                           None, None, CurrentTime),
                              GrabSuccess, kWaitMs);
    for (int i = 0; i < kMoves; ++i) {
        XTestFakeMotionEvent(display, -1, 100 + i % 61, 100 + i % 37, CurrentTime);
        if (i % 2000 == 1999) {
            XSync(display, False);
            QCoreApplication::processEvents();
        }
    }
    XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    // The moves reached the counts. Other clients of the shared test display
    // may move the pointer meanwhile, which can make a move of ours none; a
    // loaded machine takes a while to record them all.
    QTRY_VERIFY_WITH_TIMEOUT(m_tracker->mouseCount() >= kMoves * 99 / 100, 9 * kWaitMs);

    const KeyCode keys[] = {XKeysymToKeycode(display, XK_Alt_L),
                            XKeysymToKeycode(display, XK_Shift_L), XKeysymToKeycode(display, XK_k)};
    for (KeyCode key : keys)
        XTestFakeKeyEvent(display, key, True, CurrentTime);
    for (int i = 2; i >= 0; --i)
        XTestFakeKeyEvent(display, keys[i], False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    QTRY_COMPARE_WITH_TIMEOUT(activated.size(), 1, kWaitMs);
}

// xdotool itself may switch the group to reach a key symbol, so the
// two-group keymap is only in place for this test.
void TestInputHook::keyboardGroupRestartsOnce()
{
    TAVO_NEED(QFile::exists(kSetxkbmap), "setxkbmap");
    QVERIFY(run(kSetxkbmap, {QStringLiteral("-layout"), QStringLiteral("us,de")}));
    m_layoutChanged = true;
    QSignalSpy changed(m_worker, &UiohookWorker::keyboardLayoutChanged);
    QSignalSpy started(m_worker, &UiohookWorker::started);
    QVERIFY(lockKeyboardGroup(1));
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, kWaitMs);
    QCOMPARE(changed.first().first().toInt(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, kWaitMs);
    QTest::qWait(1000); // and no further restart follows
    QCOMPARE(started.size(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_tracker->pendingRestarts(), 0);

    QVERIFY(lockKeyboardGroup(0));
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 2, kWaitMs);
    QCOMPARE(changed.last().first().toInt(), 0);
    QVERIFY(run(kSetxkbmap, {QStringLiteral("-layout"), QStringLiteral("us")}));
    m_layoutChanged = false;

    // The restarted hook counts as before.
    QSignalSpy keyReleased(m_tracker, &KeyMouseEventsTracker::keyReleased);
    QVERIFY(xdotool(QStringLiteral("key F6")));
    QTRY_COMPARE_WITH_TIMEOUT(keyReleased.size(), 1, kWaitMs);
    QCOMPARE(keyReleased.first().first().toString(), QStringLiteral("F6"));
    QCOMPARE(started.size(), 2);
}

void TestInputHook::stopAndStartAgain()
{
    QSignalSpy finished(m_worker, &UiohookWorker::finished);
    m_tracker->stopUiohookWorker();
    QVERIFY(!m_tracker->isHookThreadRunning());
    QTRY_COMPARE(finished.size(), 1);

    // A stopped hook counts nothing.
    m_tracker->resetCounts();
    QVERIFY(xdotool(QStringLiteral("key F7")));
    QTest::qWait(300);
    QCOMPARE(m_tracker->keyCount(), 0);

    QSignalSpy started(m_worker, &UiohookWorker::started);
    m_tracker->start();
    QVERIFY(started.wait(kWaitMs));
    QVERIFY(xdotool(QStringLiteral("key F8")));
    QTRY_COMPARE_WITH_TIMEOUT(m_tracker->keyCount(), 2, kWaitMs);
}

// Moves through XTEST from a thread of their own until stopped, grabbed by
// their connection so that no window under the pointer answers each one.
class MoveFlow
{
public:
    MoveFlow()
        : m_thread([this] { run(); })
    { }
    ~MoveFlow()
    {
        m_flowing.store(false);
        m_thread.join();
    }
    MoveFlow(const MoveFlow &) = delete;
    MoveFlow &operator=(const MoveFlow &) = delete;

private:
    void run()
    {
        Display *display = XOpenDisplay(nullptr);
        if (!display)
            return;
        XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync, GrabModeAsync,
                     None, None, CurrentTime);
        for (int i = 0; m_flowing.load(); ++i) {
            XTestFakeMotionEvent(display, -1, 100 + i % 61, 100 + i % 37, CurrentTime);
            if (i % 10 == 9)
                XSync(display, False);
        }
        XUngrabPointer(display, CurrentTime);
        XCloseDisplay(display);
    }

    std::atomic<bool> m_flowing {true};
    std::thread m_thread;
};

// The hook's thread waits in the read of the recorded data: a stop while
// events flow ends it before the wait for it gives up, also right after a
// start, before the recording has begun; a new start records again.
void TestInputHook::stopWhileEventsFlow()
{
    MoveFlow flow;
    for (int cycle = 0; cycle < 3; ++cycle) {
        const int seen = m_tracker->mouseCount();
        QTRY_VERIFY_WITH_TIMEOUT(m_tracker->mouseCount() > seen + 100, kWaitMs);

        QSignalSpy finished(m_worker, &UiohookWorker::finished);
        QElapsedTimer stopping;
        stopping.start();
        m_tracker->stopUiohookWorker();
        QVERIFY(!m_tracker->isHookThreadRunning());
        QVERIFY2(stopping.elapsed() < UiohookWorker::kThreadWaitMs,
                 qPrintable(QStringLiteral("stopped after %1 ms").arg(stopping.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWaitMs);

        stopping.restart();
        m_tracker->start();
        m_tracker->stopUiohookWorker();
        QVERIFY(!m_tracker->isHookThreadRunning());
        QVERIFY2(stopping.elapsed() < UiohookWorker::kThreadWaitMs,
                 qPrintable(QStringLiteral("stopped after %1 ms").arg(stopping.elapsed())));

        QSignalSpy started(m_worker, &UiohookWorker::started);
        m_tracker->start();
        QVERIFY(started.wait(kWaitMs));
    }
}

void TestInputHook::cleanupTestCase()
{
    if (m_tracker)
        m_tracker->stopUiohookWorker();
    Globals::instance().setTracking(false);
    if (m_layoutChanged) {
        lockKeyboardGroup(0);
        run(kSetxkbmap, {QStringLiteral("-layout"), QStringLiteral("us")});
    }
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestInputHook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_inputhook.moc"
