// The X11 hook itself, each case on an X server of its own that no other
// client moves the pointer on: what it hands its dispatcher, and how it ends
// when the server goes away.
#include "platform/inputhook/inputhook.h"
#include "platform/inputhook/xdisplaykeylookup.h"
#include "testneeds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>

using namespace InputEventRecord;

namespace {

const QString kXvfb = QStringLiteral("/usr/bin/Xvfb");
constexpr int kWaitMs = 10000;

std::atomic<bool> g_lostLogged {false};

bool noteLostConnection(unsigned, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const char *message = std::strcmp(format, "%s") == 0 ? va_arg(args, const char *) : format;
    va_end(args);
    if (std::strcmp(message, "input hook: the X connection was lost") == 0)
        g_lostLogged.store(true);
    return true;
}

// One move as the dispatcher saw it: the run it stands for and where the
// last of its moves went.
struct SeenMove
{
    MoveRun run;
    int x = 0;
    int y = 0;
};

// A hook recording its own X server on a thread of its own.
class RecordedServer
{
public:
    ~RecordedServer()
    {
        if (m_recording.joinable()) {
            m_hook.stop();
            m_recording.join();
        }
        m_server.kill();
        m_server.waitForFinished(kWaitMs);
    }

    // Starts the server and the hook; true once the hook records.
    bool start()
    {
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // No reset when the last client leaves: a restarted hook connects
        // again right after its connections closed.
        m_server.start(kXvfb,
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        QStringLiteral("-noreset"), QStringLiteral("+extension"),
                        QStringLiteral("RECORD")});
        if (!m_server.waitForStarted(kWaitMs))
            return false;
        while (!m_server.canReadLine() && m_server.waitForReadyRead(kWaitMs)) { }
        m_display = QLatin1Char(':') + QString::fromLatin1(m_server.readLine()).trimmed();
        m_hook.setDisplayName(m_display.toStdString());
        m_hook.setLogger(&noteLostConnection);
        m_hook.setDispatcher([this](Body *body, const MoveRun &run) {
            const std::int32_t type = readLE<std::int32_t>(*body, Offset::Type);
            std::lock_guard<std::mutex> lock(m_lock);
            if (type == HookEnabled)
                m_enabled = true;
            if (run.moves > 0)
                m_moves.push_back({run, readLE<std::int16_t>(*body, Offset::X),
                                   readLE<std::int16_t>(*body, Offset::Y)});
        });
        return startHook();
    }

    // Runs the hook again once its run ended, as the worker does after a
    // failure; true once it records.
    bool restart()
    {
        if (waitForEnd() == -1)
            return false;
        m_hook.reset();
        return startHook();
    }

    // Moves the pointer through XTEST to each point, in one flush.
    bool move(const std::vector<QPoint> &points)
    {
        Display *display = XOpenDisplay(m_display.toLatin1().constData());
        if (!display)
            return false;
        for (const QPoint &point : points)
            XTestFakeMotionEvent(display, -1, point.x(), point.y(), CurrentTime);
        XSync(display, False);
        XCloseDisplay(display);
        return true;
    }

    // Waits until the dispatched moves stand for count moves; returns them.
    std::vector<SeenMove> movesUntil(std::uint32_t count)
    {
        std::vector<SeenMove> moves;
        waitFor([&] {
            std::lock_guard<std::mutex> lock(m_lock);
            moves = m_moves;
            std::uint32_t seen = 0;
            for (const SeenMove &move : moves)
                seen += move.run.moves;
            return seen >= count;
        });
        return moves;
    }

    // Sets the keysyms of a key to what they are: every client of the server
    // gets a mapping notification.
    bool touchKeyboardMapping()
    {
        Display *display = XOpenDisplay(m_display.toLatin1().constData());
        if (!display)
            return false;
        int first = 0;
        int last = 0;
        XDisplayKeycodes(display, &first, &last);
        int perKeycode = 0;
        KeySym *symbols = XGetKeyboardMapping(display, KeyCode(first + 30), 1, &perKeycode);
        XChangeKeyboardMapping(display, first + 30, perKeycode, symbols, 1);
        XFree(symbols);
        XSync(display, False);
        XCloseDisplay(display);
        return true;
    }

    void forgetMoves()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_moves.clear();
    }

    InputHook &hook() { return m_hook; }
    QByteArray displayName() const { return m_display.toLatin1(); }
    QProcess &server() { return m_server; }
    // The status run() returned, once it returned.
    int waitForEnd()
    {
        waitFor([this] { return m_status.load() != -1; });
        if (m_recording.joinable() && m_status.load() != -1)
            m_recording.join();
        return m_status.load();
    }

private:
    bool startHook()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_enabled = false;
        }
        m_status.store(-1);
        m_recording = std::thread([this] { m_status.store(m_hook.run()); });
        return waitFor([this] {
                   std::lock_guard<std::mutex> lock(m_lock);
                   return m_enabled || m_status.load() != -1;
               })
            && m_enabled;
    }

    template<typename Condition> static bool waitFor(Condition condition)
    {
        QElapsedTimer waited;
        waited.start();
        while (!condition()) {
            if (waited.elapsed() > kWaitMs)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    QProcess m_server;
    QString m_display;
    InputHook m_hook;
    std::thread m_recording;
    std::atomic<int> m_status {-1};
    std::mutex m_lock;
    bool m_enabled = false;
    std::vector<SeenMove> m_moves;
};

// The sockets this process holds open, in the order of their descriptors.
std::vector<int> openSockets()
{
    std::vector<int> sockets;
    QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &name : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        struct stat info
        {
        };
        if (stat(QFile::encodeName(fds.filePath(name)).constData(), &info) == 0
            && S_ISSOCK(info.st_mode))
            sockets.push_back(name.toInt());
    }
    std::sort(sockets.begin(), sockets.end());
    return sockets;
}

std::vector<int> added(const std::vector<int> &now, const std::vector<int> &before)
{
    std::vector<int> difference;
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                        std::back_inserter(difference));
    return difference;
}

double distance(const QPoint &a, const QPoint &b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return std::sqrt(dx * dx + dy * dy);
}

// The path the dispatched moves describe: the pixels from the first move to
// the last, within runs and between them.
double travelOf(const std::vector<SeenMove> &moves)
{
    double travel = 0;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        travel += moves[i].run.travel;
        if (i > 0)
            travel += distance(QPoint(moves[i - 1].x, moves[i - 1].y),
                               QPoint(moves[i].run.firstX, moves[i].run.firstY));
    }
    return travel;
}

} // namespace

class TestRecordHook : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void foldsMovesOfAReply();
    void recordsOnAfterAMappingChange();
    void keyLookupWaitsForTheConnectionLock();
    void lostServerEndsTheHook();
    void everyRoundClosesItsConnections_data();
    void everyRoundClosesItsConnections();
};

void TestRecordHook::init()
{
    TAVO_NEED(QFile::exists(kXvfb), "Xvfb");
}

// Moves sent together fold into runs that keep their number, their first and
// last positions and the path between them; a caller that keeps every move
// gets each one.
void TestRecordHook::foldsMovesOfAReply()
{
    RecordedServer recorded;
    QVERIFY(recorded.start());
    std::vector<QPoint> path;
    double length = 0;
    for (int i = 0; i < 200; ++i) {
        path.emplace_back(100 + 3 * i, 200 + (i % 2) * 4);
        if (i > 0)
            length += distance(path[i - 1], path[i]);
    }
    QVERIFY(recorded.move(path));
    std::vector<SeenMove> seen = recorded.movesUntil(std::uint32_t(path.size()));
    std::uint32_t moves = 0;
    std::uint32_t longest = 0;
    for (const SeenMove &move : seen) {
        moves += move.run.moves;
        longest = std::max(longest, move.run.moves);
    }
    QCOMPARE(moves, std::uint32_t(path.size()));
    QVERIFY2(longest > 1, "no moves were folded");
    QCOMPARE(QPoint(seen.front().run.firstX, seen.front().run.firstY), path.front());
    QCOMPARE(QPoint(seen.back().x, seen.back().y), path.back());
    QVERIFY(std::abs(travelOf(seen) - length) < 1e-6);

    recorded.forgetMoves();
    recorded.hook().keepEveryMove(true);
    const std::vector<QPoint> kept = {{50, 60}, {51, 60}, {53, 61}};
    QVERIFY(recorded.move(kept));
    seen = recorded.movesUntil(std::uint32_t(kept.size()));
    recorded.hook().keepEveryMove(false);
    QCOMPARE(int(seen.size()), int(kept.size()));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        QCOMPARE(seen[i].run.moves, 1u);
        QCOMPARE(QPoint(seen[i].x, seen[i].y), kept[i]);
    }
}

// A change of the keyboard mapping is announced to every client, on the
// connection of the recorded data too: the hook steps over it and records on.
void TestRecordHook::recordsOnAfterAMappingChange()
{
    RecordedServer recorded;
    QVERIFY(recorded.start());
    QVERIFY(recorded.touchKeyboardMapping());
    const std::vector<QPoint> path = {{70, 80}, {75, 82}, {90, 95}};
    QVERIFY(recorded.move(path));
    const std::vector<SeenMove> seen = recorded.movesUntil(std::uint32_t(path.size()));
    std::uint32_t moves = 0;
    for (const SeenMove &move : seen)
        moves += move.run.moves;
    QCOMPARE(moves, std::uint32_t(path.size()));
    QCOMPARE(QPoint(seen.back().x, seen.back().y), path.back());
    QVERIFY(recorded.hook().isRunning());
}

// The typed characters come from Xlib's key tables of the connection that a
// stop uses on another thread, under the hook's lock: a lookup waits while
// that lock is held, and then types its character.
void TestRecordHook::keyLookupWaitsForTheConnectionLock()
{
    RecordedServer recorded;
    QVERIFY(recorded.start());
    Display *display = XOpenDisplay(recorded.displayName().constData());
    QVERIFY(display);
    std::mutex connectionLock;
    XDisplayKeyLookup keys(display, &connectionLock);
    const unsigned a = XKeysymToKeycode(display, XK_a);
    std::atomic<char32_t> typed {0};
    std::atomic<bool> done {false};
    std::unique_lock<std::mutex> held(connectionLock);
    std::thread lookup([&] {
        typed.store(keys.character(a, ShiftMask));
        done.store(true);
    });
    // However long the other thread had, it cannot have looked up.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool doneWhileHeld = done.load();
    held.unlock();
    lookup.join();
    XCloseDisplay(display);
    QVERIFY(!doneWhileHeld);
    QCOMPARE(typed.load(), char32_t('A'));
}

// An X server that goes away ends the hook with a failure and a log line;
// the process goes on.
void TestRecordHook::lostServerEndsTheHook()
{
    RecordedServer recorded;
    QVERIFY(recorded.start());
    recorded.server().kill();
    recorded.server().waitForFinished(kWaitMs);
    QCOMPARE(recorded.waitForEnd(), InputHookStatus::Failed);
    QVERIFY(g_lostLogged.load());
    QVERIFY(!recorded.hook().isRunning());
}

void TestRecordHook::everyRoundClosesItsConnections_data()
{
    QTest::addColumn<bool>("breakData");
    QTest::addColumn<bool>("breakControl");
    QTest::newRow("stopped") << false << false;
    QTest::newRow("data connection broken") << true << false;
    QTest::newRow("both connections broken") << true << true;
}

// A round of the hook opens two connections to the server and closes both
// when it ends: stopped, or broken under it while the server stays (and
// then started again, as the worker does). A round whose connections both
// broke closes them without ending the process, however the end of the
// recording reached it.
void TestRecordHook::everyRoundClosesItsConnections()
{
    QFETCH(bool, breakData);
    QFETCH(bool, breakControl);
    const std::vector<int> before = openSockets();
    RecordedServer recorded;
    QVERIFY(recorded.start());
    for (int round = 0; round < 2; ++round) {
        // The control connection is opened first, then the data connection.
        const std::vector<int> own = added(openSockets(), before);
        QCOMPARE(own.size(), std::size_t(2));
        g_lostLogged.store(false);
        if (breakData) {
            if (breakControl) {
                QCOMPARE(shutdown(own.front(), SHUT_RDWR), 0);
                // The server may end the recording on the control
                // connection's end and the hook close both connections
                // before the data connection is shut here.
                const int shut = shutdown(own.back(), SHUT_RDWR);
                QVERIFY2(shut == 0 || errno == ENOTCONN || errno == EBADF, strerror(errno));
            } else {
                QCOMPARE(shutdown(own.back(), SHUT_RDWR), 0);
            }
            QCOMPARE(recorded.waitForEnd(), InputHookStatus::Failed);
            // With the control connection gone the server may end the
            // recording before the data connection's end is read.
            QVERIFY(breakControl || g_lostLogged.load());
        } else {
            recorded.hook().stop();
            QCOMPARE(recorded.waitForEnd(), InputHookStatus::Ok);
        }
        QCOMPARE(openSockets(), before);
        QVERIFY(recorded.restart());
    }
    // The server took the restarted hook's recording as before.
    recorded.forgetMoves();
    QVERIFY(recorded.move({QPoint(5, 5), QPoint(40, 30)}));
    QVERIFY(!recorded.movesUntil(1).empty());
}

QTEST_GUILESS_MAIN(TestRecordHook)
#include "tst_recordhook.moc"
