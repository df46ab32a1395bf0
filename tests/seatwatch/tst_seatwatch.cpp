#include "libinputsource.h"
#include "replaysource.h"
#include "seatwatch.h"
#include "stoplinedetector.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <xkbcommon/xkbcommon.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace InputEventRecord;

Q_DECLARE_METATYPE(KeyboardState::Error)
Q_DECLARE_METATYPE(EventSource::OpenError)

namespace {
std::unique_ptr<KeyboardState> usKeyboard(KeyboardState::Error &error)
{
    const xkb_rule_names names {"evdev", "pc105", "us", "", ""};
    return KeyboardState::create(error, &names);
}

// Captures what the helper writes to its error stream.
class ErrorText
{
public:
    ErrorText() { stream = open_memstream(&m_buffer, &m_size); }
    ~ErrorText()
    {
        std::fclose(stream);
        std::free(m_buffer);
    }
    QByteArray text()
    {
        std::fflush(stream);
        return QByteArray(m_buffer, int(m_size));
    }
    std::FILE *stream = nullptr;

private:
    char *m_buffer = nullptr;
    std::size_t m_size = 0;
};

// The seat as a test sets it: whether the user's session is the active one,
// with a pipe that tells the helper of each switch, and how often the helper
// has asked.
struct SeatState
{
    std::atomic<bool> userActive {true};
    std::atomic<int> asked {0};
    int pipe[2] = {-1, -1};
    int lockPipe[2] = {-1, -1}; // tells of a lock or an unlock
};

class FakeSeat : public SeatActivity
{
public:
    explicit FakeSeat(SeatState &state)
        : m_state(state)
    { }
    bool userSessionActive() override
    {
        const bool active = m_state.userActive;
        ++m_state.asked;
        return active;
    }
    int changeFd() const override { return m_state.pipe[0]; }
    void acknowledgeChange() override
    {
        char bytes[16];
        while (::read(m_state.pipe[0], bytes, sizeof bytes) == ssize_t(sizeof bytes)) { }
    }
    int lockFd() const override { return m_state.lockPipe[0]; }
    void acknowledgeLock() override
    {
        char bytes[16];
        while (::read(m_state.lockPipe[0], bytes, sizeof bytes) == ssize_t(sizeof bytes)) { }
    }

private:
    SeatState &m_state;
};

// Runs the helper on a thread with pipes for its standard input and output
// and a FIFO of recorded events.
class Harness
{
public:
    Harness()
    {
        fifo = dir.filePath("events").toStdString();
        if (::mkfifo(fifo.c_str(), 0600) != 0 || ::pipe(input) != 0 || ::pipe(output) != 0)
            qFatal("no pipes");
        events = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC); // keeps the FIFO open both ways
    }
    ~Harness()
    {
        if (thread.joinable())
            thread.detach(); // a helper that never ended: the test has failed already
        closeInput();
        closeOutput();
        ::close(events);
        ::close(output[1]);
        ::close(input[0]);
        ::close(seat.pipe[0]);
        ::close(seat.pipe[1]);
        ::close(seat.lockPipe[0]);
        ::close(seat.lockPipe[1]);
    }

    void start(const char *recorded = "", bool withSeat = false)
    {
        send(recorded);
        SeatWatch::Config config;
        if (withSeat) {
            if (::pipe2(seat.pipe, O_NONBLOCK | O_CLOEXEC) != 0
                || ::pipe2(seat.lockPipe, O_NONBLOCK | O_CLOEXEC) != 0)
                qFatal("no pipe");
            config.activity = std::make_unique<FakeSeat>(seat);
        }
        config.inputFd = input[0];
        config.outputFd = output[1];
        config.errors = errors.stream;
        config.makeKeyboard = usKeyboard;
        config.openSource = ReplaySource::opener(fifo);
        std::packaged_task<int()> task(
            [c = std::move(config)]() mutable { return SeatWatch(std::move(c)).run(); });
        result = task.get_future();
        thread = std::thread(std::move(task));
    }

    // Switches the seat to the user's session or away from it and waits
    // until the helper has taken the switch.
    // A switch of the seat's session, or with `lock` a lock or an unlock of
    // the user's session.
    void switchSession(bool userActive, bool lock = false)
    {
        const int asked = seat.asked;
        seat.userActive = userActive;
        QCOMPARE(::write(lock ? seat.lockPipe[1] : seat.pipe[1], "x", 1), ssize_t(1));
        QTRY_VERIFY_WITH_TIMEOUT(seat.asked > asked, 2000);
    }
    // Whether the helper writes nothing for `ms` milliseconds.
    bool quiet(int ms)
    {
        pollfd p {output[0], POLLIN, 0};
        return ::poll(&p, 1, ms) == 0;
    }

    void send(const char *lines)
    {
        QCOMPARE(::write(events, lines, strlen(lines)), ssize_t(strlen(lines)));
    }
    void type(const QByteArray &bytes)
    {
        QCOMPARE(::write(input[1], bytes.constData(), bytes.size()), ssize_t(bytes.size()));
    }
    void closeInput()
    {
        if (input[1] >= 0)
            ::close(input[1]);
        input[1] = -1;
    }
    void closeOutput()
    {
        if (output[0] >= 0)
            ::close(output[0]);
        output[0] = -1;
    }

    // The next record, or an empty result when none arrives within a second.
    std::optional<MouseEvent> readMouse()
    {
        Record record {};
        std::size_t got = 0;
        while (got < record.size()) {
            pollfd p {output[0], POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                return std::nullopt;
            const ssize_t n = ::read(output[0], record.data() + got, record.size() - got);
            if (n <= 0)
                return std::nullopt;
            got += std::size_t(n);
        }
        if (readTag(record.data()) != MouseTag)
            return std::nullopt;
        Body body {};
        std::int32_t tag = 0;
        unframe(record.data(), record.size(), tag, body);
        return decodeMouse(body);
    }

    // Whether the helper ended within the time, with its exit code.
    bool ended(int &code, int ms = 2000)
    {
        if (result.wait_for(std::chrono::milliseconds(ms)) != std::future_status::ready)
            return false;
        code = result.get();
        thread.join();
        return true;
    }

    QTemporaryDir dir;
    std::string fifo;
    int events = -1;
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    ErrorText errors;
    SeatState seat;
    std::future<int> result;
    std::thread thread;
};

void noop(int)
{ }
} // namespace

class TestSeatWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startupFailures_data();
    void startupFailures();
    void unwritableOutputEndsAtOnce();
    void stopPieces_data();
    void stopPieces();
    void inputEndsOnlyOnStopLine_data();
    void inputEndsOnlyOnStopLine();
    void endOfInputEnds();
    void failedWriteEnds();
    void interruptedPollGoesOn();
    void recordsFlowOneByOne();
    void forwardsOnlyWhileUserSessionIsActive_data();
    void forwardsOnlyWhileUserSessionIsActive();
    void emptyStartIsReported();
    void deviceOpenFailureIsOneLine();
};

void TestSeatWatch::initTestCase()
{
    std::signal(SIGPIPE, SIG_IGN); // as the program does
    struct sigaction action
    {
    };
    action.sa_handler = noop; // no SA_RESTART: a blocked poll returns EINTR
    sigaction(SIGUSR1, &action, nullptr);
}

void TestSeatWatch::startupFailures_data()
{
    QTest::addColumn<KeyboardState::Error>("keyboardError");
    QTest::addColumn<EventSource::OpenError>("sourceError");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("errors");
    QTest::addColumn<QByteArray>("debug");
    QTest::newRow("xkb context") << KeyboardState::ContextFailed << EventSource::NoError << 1
                                 << QByteArray() << QByteArray("Unable to create xkb context");
    QTest::newRow("xkb keymap") << KeyboardState::KeymapFailed << EventSource::NoError << 1
                                << QByteArray() << QByteArray("Unable to compile xkb keymap");
    QTest::newRow("xkb state") << KeyboardState::StateFailed << EventSource::NoError << 1
                               << QByteArray() << QByteArray("Unable to create xkb state");
    QTest::newRow("udev") << KeyboardState::NoError << EventSource::UdevFailed << 1
                          << QByteArray("Failed to initialize udev.\n") << QByteArray();
    QTest::newRow("libinput") << KeyboardState::NoError << EventSource::LibinputFailed << 2
                              << QByteArray("Failed to initialize libinput from udev.\n")
                              << QByteArray();
    QTest::newRow("seat") << KeyboardState::NoError << EventSource::SeatFailed << 3
                          << QByteArray("Failed to set seat.\n") << QByteArray();
}

void TestSeatWatch::startupFailures()
{
    QFETCH(KeyboardState::Error, keyboardError);
    QFETCH(EventSource::OpenError, sourceError);
    QFETCH(int, code);
    QFETCH(QByteArray, errors);
    QFETCH(QByteArray, debug);

    int out[2];
    QCOMPARE(::pipe(out), 0);
    ErrorText text;
    int sourceOpened = 0;
    SeatWatch::Config config;
    config.outputFd = out[1];
    config.errors = text.stream;
    config.makeKeyboard = [=](KeyboardState::Error &error) {
        if (keyboardError == KeyboardState::NoError)
            return usKeyboard(error);
        error = keyboardError;
        return std::unique_ptr<KeyboardState>();
    };
    config.openSource = [&](EventSource::OpenError &error) {
        ++sourceOpened;
        error = sourceError;
        return std::unique_ptr<EventSource>();
    };
    if (!debug.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, debug.constData());
    QCOMPARE(SeatWatch(std::move(config)).run(), code);
    QCOMPARE(text.text(), errors);
    QCOMPARE(sourceOpened, keyboardError == KeyboardState::NoError ? 1 : 0);
    ::close(out[0]);
    ::close(out[1]);
}

void TestSeatWatch::unwritableOutputEndsAtOnce()
{
    int out[2];
    QCOMPARE(::pipe(out), 0);
    ErrorText text;
    bool keyboardMade = false;
    SeatWatch::Config config;
    config.outputFd = out[0]; // the read end: not writable
    config.errors = text.stream;
    config.makeKeyboard = [&](KeyboardState::Error &error) {
        keyboardMade = true;
        return usKeyboard(error);
    };
    QCOMPARE(SeatWatch(std::move(config)).run(), 1);
    QVERIFY(!keyboardMade);
    QVERIFY(text.text().isEmpty());
    ::close(out[0]);
    ::close(out[1]);
}

void TestSeatWatch::stopPieces_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<bool>("stops");
    using L = QList<QByteArray>;
    QTest::newRow("stop") << L {"stop\n"} << true;
    QTest::newRow("without line feed") << L {"stop"} << false;
    QTest::newRow("capital first letter") << L {"Stop\n"} << false;
    QTest::newRow("leading blank") << L {" stop\n"} << false;
    QTest::newRow("further letters") << L {"stopp\n"} << false;
    QTest::newRow("trailing blank") << L {"stop \n"} << false;
    QTest::newRow("carriage return") << L {"stop\r\n"} << false;
    QTest::newRow("empty lines") << L {"\n\n"} << false;
    QTest::newRow("after another line") << L {"go\nstop\n"} << true;
    QTest::newRow("split over reads") << L {"st", "op", "\n"} << true;
    QTest::newRow("in one read with more") << L {"stop\nmore"} << true;
    QTest::newRow("after a near miss") << L {"stopstop\n", "stop\n"} << true;
    QTest::newRow("piece after 511 bytes") << L {QByteArray(511, 'x') + "stop\n"} << true;
    QTest::newRow("inside a long line") << L {QByteArray(510, 'x') + "stop\n"} << false;
    QTest::newRow("after 1022 bytes") << L {QByteArray(1022, 'x'), "stop\n"} << true;
}

void TestSeatWatch::stopPieces()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(bool, stops);
    StopLineDetector detector;
    bool stopped = false;
    for (const QByteArray &chunk : chunks)
        stopped = detector.feed(chunk.constData(), std::size_t(chunk.size())) || stopped;
    QCOMPARE(stopped, stops);
}

void TestSeatWatch::inputEndsOnlyOnStopLine_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("stops");
    QTest::newRow("stop") << QByteArray("stop\n") << true;
    QTest::newRow("without line feed") << QByteArray("stop") << false;
    QTest::newRow("capital") << QByteArray("Stop\n") << false;
    QTest::newRow("leading blank") << QByteArray(" stop\n") << false;
    QTest::newRow("further letters") << QByteArray("stopped\n") << false;
}

void TestSeatWatch::inputEndsOnlyOnStopLine()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, stops);
    Harness h;
    h.start();
    h.type(input);
    int code = -1;
    if (stops) {
        QVERIFY(h.ended(code));
        QCOMPARE(code, 0);
        return;
    }
    // Still running: it answers an event.
    h.send("motion 100 12 7\n");
    const auto moved = h.readMouse();
    QVERIFY(moved);
    QCOMPARE(int(moved->x), 12);
    QVERIFY(!h.ended(code, 0));
    h.type(input.endsWith('\n') ? "stop\n" : "\nstop\n");
    QVERIFY(h.ended(code));
    QCOMPARE(code, 0);
}

void TestSeatWatch::endOfInputEnds()
{
    Harness h;
    h.start();
    h.type("Stop\n");
    h.send("button 100 272 press\n");
    QVERIFY(h.readMouse());
    h.closeInput(); // tavo has gone: nobody reads the records any more
    int code = -1;
    QVERIFY(h.ended(code));
    QCOMPARE(code, 0);
}

namespace {
int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
        .size();
}
} // namespace

// Ending on a failed write, with its input still open, the helper leaves no
// thread behind that would go on reading that input.
void TestSeatWatch::failedWriteEnds()
{
    const int before = threadCount();
    Harness h;
    h.start();
    h.send("motion 100 1 1\n");
    QVERIFY(h.readMouse());
    h.closeOutput();
    h.send("motion 200 1 1\n");
    int code = -1;
    QVERIFY(h.ended(code));
    QCOMPARE(code, 0);
    QCOMPARE(threadCount(), before);

    h.type("stop\n");
    char left[8] = {};
    pollfd p {h.input[0], POLLIN, 0};
    QCOMPARE(::poll(&p, 1, 0), 1);
    QCOMPARE(::read(h.input[0], left, sizeof left), ssize_t(5));
    QCOMPARE(QByteArray(left), QByteArray("stop\n"));
}

void TestSeatWatch::interruptedPollGoesOn()
{
    Harness h;
    h.start();
    h.send("motion 100 3 3\n");
    QVERIFY(h.readMouse()); // the loop is in poll now
    for (int i = 0; i < 5; ++i) {
        pthread_kill(h.thread.native_handle(), SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int code = -1;
    QVERIFY(!h.ended(code, 0));
    h.send("motion 200 3 3\n");
    const auto moved = h.readMouse();
    QVERIFY(moved);
    QCOMPARE(int(moved->x), 6);
    h.type("stop\n");
    QVERIFY(h.ended(code));
    QCOMPARE(code, 0);
}

void TestSeatWatch::recordsFlowOneByOne()
{
    Harness h;
    h.start("motion 100 -50 -50\nother 110\nmotion 120 10 20\n");
    auto first = h.readMouse();
    QVERIFY(first);
    QCOMPARE(int(first->x), 0);
    QCOMPARE(int(first->y), 0);
    auto second = h.readMouse();
    QVERIFY(second);
    QCOMPARE(int(second->x), 10);
    QCOMPARE(int(second->y), 20);
    QVERIFY(!h.readMouse()); // the "other" event wrote nothing

    h.send("button 130 274 press\nabsolute 140 0.5 0.25\n");
    const auto press = h.readMouse();
    QVERIFY(press);
    QCOMPARE(press->type, std::int32_t(MousePressed));
    QCOMPARE(int(press->button), 3);
    const auto absolute = h.readMouse();
    QVERIFY(absolute);
    QCOMPARE(int(absolute->x), 960);
    QCOMPARE(int(absolute->y), 270);
    h.type("stop\n");
    int code = -1;
    QVERIFY(h.ended(code));
    QVERIFY(!h.errors.text().contains("Failed to clear"));
}

void TestSeatWatch::forwardsOnlyWhileUserSessionIsActive_data()
{
    QTest::addColumn<bool>("lock");
    QTest::newRow("another session") << false;
    // The keys typed at the lock screen, the password among them.
    QTest::newRow("the session locked") << true;
}

void TestSeatWatch::forwardsOnlyWhileUserSessionIsActive()
{
    QFETCH(bool, lock);
    Harness h;
    h.start("motion 100 -50 -50\n", true);
    QVERIFY(h.readMouse()); // the user's session is active

    // Another user's session, the greeter or a lock screen of another
    // session: neither keys nor pointer events reach the user's program.
    h.switchSession(false, lock);
    h.send("key 110 30 press\nkey 120 30 release\nmotion 130 5 5\nbutton 140 272 press\n");
    QVERIFY(h.quiet(500));

    h.switchSession(true, lock);
    h.send("motion 150 7 9\n");
    const auto resumed = h.readMouse();
    QVERIFY(resumed);
    QCOMPARE(int(resumed->x), 7); // the paused motion moved no cursor of the user
    QCOMPARE(int(resumed->y), 9);
    h.type("stop\n");
    int code = -1;
    QVERIFY(h.ended(code));
    QCOMPARE(code, 0);
    const QByteArray errors = h.errors.text();
    const int paused
        = errors.indexOf("Forwarding paused: the user's session is not the seat's active one.");
    const int again
        = errors.indexOf("Forwarding resumed: the user's session is the seat's active one.");
    QVERIFY2(paused >= 0 && again > paused, errors.constData());
}

void TestSeatWatch::emptyStartIsReported()
{
    Harness h;
    h.start();
    h.type("stop\n");
    int code = -1;
    QVERIFY(h.ended(code));
    QCOMPARE(code, 0);
    QCOMPARE(h.errors.text(), QByteArray("Failed to clear event queue on startup.\n"));
}

void TestSeatWatch::deviceOpenFailureIsOneLine()
{
    QTemporaryDir dir;
    const QByteArray log = QFile::encodeName(dir.filePath("stderr"));
    const QByteArray device = QFile::encodeName(dir.filePath("event7"));
    const int saved = ::dup(2);
    const int file = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(saved >= 0 && file >= 0);
    ::dup2(file, 2);
    const int missing = LibinputSource::openRestricted(device.constData(), O_RDWR, nullptr);
    QFile present(dir.filePath("event8"));
    QVERIFY(present.open(QIODevice::WriteOnly));
    present.close();
    const int opened
        = LibinputSource::openRestricted(QFile::encodeName(present.fileName()), O_RDONLY, nullptr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);

    QCOMPARE(missing, -ENOENT);
    QVERIFY(opened >= 0);
    LibinputSource::closeRestricted(opened, nullptr);
    QFile text(QString::fromLocal8Bit(log));
    QVERIFY(text.open(QIODevice::ReadOnly));
    QCOMPARE(text.readAll(),
             "Failed to open " + device + " because of No such file or directory\n");
}

QTEST_GUILESS_MAIN(TestSeatWatch)
#include "tst_seatwatch.moc"
