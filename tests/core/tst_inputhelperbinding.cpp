#include "core/globals.h"
#include "core/inputhelperbinding.h"
#include "core/screenhelpers.h"
#include "tracking/uiohookworker.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace InputEventRecord;
Q_DECLARE_METATYPE(InputEventRecord::Body)

class TestInputHelperBinding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { m_gates.reset(); }
    void mouseGate_data();
    void mouseGate();
    void ignoreWindow();
    void splitRecord();
    void batchedRecords();
    void unknownTagDropsBuffer();
    void recordsPassTheGatesGiven();
    void restartsAfterExit();
    void unexpectedEndIsLogged_data();
    void unexpectedEndIsLogged();
    void stopEndsHelperForGood();
    void refusesUnsafeHelper();
    void helperPathCheck_data();
    void helperPathCheck();
    void hubStartsNothingOnX11();
    void hubStopsHelperAtSignOut();

private:
    void bind(InputHelperBinding &binding, const QString &mode);
    QTemporaryDir m_dir;
    HelperInputGates m_gates;
};

void TestInputHelperBinding::initTestCase()
{
    qRegisterMetaType<InputEventRecord::Body>();
}

void TestInputHelperBinding::bind(InputHelperBinding &binding, const QString &mode)
{
    binding.setCommandForTesting({QStringLiteral(FAKE_HELPER), {mode}});
    binding.setDisplayRectPath(m_dir.filePath("virtualDisplay"));
    binding.setRestartDelay(50);
}

void TestInputHelperBinding::mouseGate_data()
{
    QTest::addColumn<quint64>("hookTime"); // 0: no hook mouse event
    QTest::addColumn<quint64>("helperTime");
    QTest::addColumn<bool>("passes");
    QTest::newRow("before any hook event") << quint64(0) << quint64(2) << true;
    QTest::newRow("at the initial block end") << quint64(0) << quint64(1) << false;
    QTest::newRow("at the block end") << quint64(4000) << quint64(5000) << false;
    QTest::newRow("after the block end") << quint64(4000) << quint64(5001) << true;
}

void TestInputHelperBinding::mouseGate()
{
    QFETCH(quint64, hookTime);
    QFETCH(quint64, helperTime);
    QFETCH(bool, passes);
    if (hookTime)
        QVERIFY(!m_gates.helperMouseGate(hookTime, 0));
    QCOMPARE(m_gates.helperMouseGate(helperTime, 1), passes);
    QCOMPARE(m_gates.helperMouseGate(0, 2), passes);
}

void TestInputHelperBinding::ignoreWindow()
{
    QVERIFY(!m_gates.isHelperInputIgnored());
    m_gates.ignoreHelperInput();
    QVERIFY(m_gates.isHelperInputIgnored());
    QTRY_VERIFY_WITH_TIMEOUT(!m_gates.isHelperInputIgnored(), 3000);
}

void TestInputHelperBinding::splitRecord()
{
    InputHelperBinding binding;
    bind(binding, "split");
    QSignalSpy keys(&binding, &InputHelperBinding::keyRecord);
    binding.start();
    QVERIFY(keys.wait(3000));
    const Body body = keys.first().first().value<Body>();
    QCOMPARE(decodeKey(body).keycode, std::uint16_t(30));
    QCOMPARE(decodeKey(body).time, std::uint64_t(5000));

    // The desktop rectangle, right and bottom inclusive.
    QFile segment(m_dir.filePath("virtualDisplay"));
    QVERIFY(segment.open(QIODevice::ReadOnly));
    QCOMPARE(segment.size(), qint64(16));
    QCOMPARE(segment.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    DisplayRect rect;
    memcpy(&rect, segment.readAll().constData(), sizeof(rect));
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(rect.left, desktop.left());
    QCOMPARE(rect.right, desktop.right());
    QCOMPARE(rect.bottom, desktop.bottom());
    binding.stop();
}

void TestInputHelperBinding::batchedRecords()
{
    InputHelperBinding binding;
    bind(binding, "batch");
    QSignalSpy mice(&binding, &InputHelperBinding::mouseRecord);
    QSignalSpy keys(&binding, &InputHelperBinding::keyRecord);
    binding.start();
    QTRY_COMPARE_WITH_TIMEOUT(keys.count(), 1, 3000);
    QCOMPARE(mice.count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(decodeMouse(mice.at(i).first().value<Body>()).x, std::int16_t(100 + i));
    QCOMPARE(decodeKey(keys.first().first().value<Body>()).keycode, std::uint16_t(31));
    binding.stop();
}

void TestInputHelperBinding::unknownTagDropsBuffer()
{
    InputHelperBinding binding;
    bind(binding, "garbage");
    QSignalSpy keys(&binding, &InputHelperBinding::keyRecord);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unknown record tag"));
    binding.start();
    QVERIFY(keys.wait(3000));
    QCOMPARE(keys.count(), 1);
    QCOMPARE(decodeKey(keys.first().first().value<Body>()).keycode, std::uint16_t(32));
    binding.stop();
}

// A binding reads and sets the gates it was given, and only those: while
// they drop helper input its records are lost, a binding with gates of its
// own still hands them on; a helper mouse record blocked by a hook event
// opens the ignore window of the same gates.
void TestInputHelperBinding::recordsPassTheGatesGiven()
{
    auto gates = std::make_shared<HelperInputGates>();
    InputHelperBinding given(nullptr, gates);
    InputHelperBinding own;
    QSignalSpy givenKeys(&given, &InputHelperBinding::keyRecord);
    QSignalSpy ownKeys(&own, &InputHelperBinding::keyRecord);
    KeyEvent key {};
    key.type = KeyPressed;
    key.keycode = 30;
    const Record keyRecord = frame(KeyboardTag, encode(key));
    const QByteArray keyBytes(reinterpret_cast<const char *>(keyRecord.data()),
                              int(keyRecord.size()));
    gates->ignoreHelperInput();
    given.takeOutput(keyBytes);
    own.takeOutput(keyBytes);
    QCOMPARE(givenKeys.count(), 0);
    QCOMPARE(ownKeys.count(), 1);
    QVERIFY(!own.gates().isHelperInputIgnored());

    gates->reset();
    QSignalSpy givenMice(&given, &InputHelperBinding::mouseRecord);
    MouseEvent move {};
    move.type = MouseMoved;
    move.time = 5000;
    const Record mouseRecord = frame(MouseTag, encode(move));
    gates->helperMouseGate(4500, 0); // the hook saw the mouse just before
    given.takeOutput(
        QByteArray(reinterpret_cast<const char *>(mouseRecord.data()), int(mouseRecord.size())));
    QCOMPARE(givenMice.count(), 0);
    QVERIFY(gates->isHelperInputIgnored());
    QVERIFY(!own.gates().isHelperInputIgnored());
}

void TestInputHelperBinding::restartsAfterExit()
{
    InputHelperBinding binding;
    bind(binding, "exit126");
    QSignalSpy started(&binding, &InputHelperBinding::helperStarted);
    QSignalSpy finished(&binding, &InputHelperBinding::helperFinished);
    binding.start();
    binding.start(); // no second helper while one runs
    QCOMPARE(started.count(), 1);
    QVERIFY(finished.wait(3000));
    QCOMPARE(finished.first().first().toInt(), 126);
    QVERIFY(!QFile::exists(binding.displayRectPath()));
    QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 2, 3000);
    binding.stop();
}

// A helper that ends on its own (killed, or failing) says so in the log, with
// the restart that follows, and comes back.
void TestInputHelperBinding::unexpectedEndIsLogged_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("kill");
    QTest::addColumn<QString>("logged");
    QTest::newRow("killed") << "idle" << true
                            << "input helper ended unexpectedly \\(killed by signal 9\\); "
                               "starting it again in 50 ms";
    QTest::newRow("exit code") << "exit126" << false
                               << "input helper ended unexpectedly \\(exit code 126\\); "
                                  "starting it again in 50 ms";
}

void TestInputHelperBinding::unexpectedEndIsLogged()
{
    QFETCH(QString, mode);
    QFETCH(bool, kill);
    QFETCH(QString, logged);
    InputHelperBinding binding;
    bind(binding, mode);
    QSignalSpy started(&binding, &InputHelperBinding::helperStarted);
    QSignalSpy finished(&binding, &InputHelperBinding::helperFinished);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(logged));
    binding.start();
    if (kill) {
        QTRY_VERIFY_WITH_TIMEOUT(binding.isRunning(), 3000);
        auto *process = binding.findChild<QProcess *>();
        QVERIFY(process);
        QVERIFY(process->processId() > 0);
        QCOMPARE(::kill(pid_t(process->processId()), SIGKILL), 0);
    }
    QVERIFY(finished.wait(3000));
    QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 2, 3000);
    binding.stop();
    // A stop is no unexpected end: nothing more is logged for it.
    if (finished.count() < started.count())
        QVERIFY(finished.wait(3000));
}

void TestInputHelperBinding::stopEndsHelperForGood()
{
    InputHelperBinding binding;
    bind(binding, "idle");
    QSignalSpy started(&binding, &InputHelperBinding::helperStarted);
    QSignalSpy finished(&binding, &InputHelperBinding::helperFinished);
    binding.start();
    QTRY_VERIFY_WITH_TIMEOUT(binding.isRunning(), 3000);
    binding.stop();
    QVERIFY(finished.wait(3000));
    QCOMPARE(finished.first().first().toInt(), 0); // it read "stop"
    QTest::qWait(200);
    QCOMPARE(started.count(), 1);
}

void TestInputHelperBinding::refusesUnsafeHelper()
{
    QFile helper(m_dir.filePath("seatwatch"));
    QVERIFY(helper.open(QIODevice::WriteOnly));
    helper.close();
    helper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                          | QFile::WriteOther);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("input helper not started"));
    QVERIFY(InputHelperBinding::privilegedCommand(helper.fileName()).program.isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("input helper not started"));
    QVERIFY(InputHelperBinding::privilegedCommand(m_dir.filePath("none")).program.isEmpty());
}

void TestInputHelperBinding::helperPathCheck_data()
{
    QTest::addColumn<QString>("helper"); // below a folder of root's alone
    QTest::addColumn<bool>("accepted");
    QTest::newRow("root's file in root's folders") << "safe/seatwatch" << true;
    QTest::newRow("symbolic link to root's file") << "safe/link" << false;
    QTest::newRow("folder of another user") << "user/seatwatch" << false;
    QTest::newRow("folder anyone may write") << "open/seatwatch" << false;
    QTest::newRow("group-writable file") << "safe/groupwritable" << false;
    QTest::newRow("link on the way") << "linked/seatwatch" << false;
    QTest::newRow("missing file") << "safe/none" << false;
    // A folder anyone may write with the sticky bit, as /tmp.
    QTest::newRow("root's folder in a sticky folder") << "sticky/safe/seatwatch" << true;
    QTest::newRow("root's file in a sticky folder") << "sticky/seatwatch" << true;
    QTest::newRow("another user's folder in a sticky folder") << "sticky/user/seatwatch" << false;
    QTest::newRow("another user's file in a sticky folder") << "sticky/theirs" << false;
    QTest::newRow("sticky folder of another user") << "theirsticky/seatwatch" << false;
}

void TestInputHelperBinding::helperPathCheck()
{
    QFETCH(QString, helper);
    QFETCH(bool, accepted);
    if (getuid() != 0) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the check of root's files needs the tests to run as root");
        QSKIP("not root: no file here belongs to root");
    }
    // Below /tmp, whatever folders the build tree lies in: the way there is
    // "/" and /tmp (sticky), and the fixture's folder of root's in it.
    QTemporaryDir base(QStringLiteral("/tmp/helperpath-XXXXXX"));
    QVERIFY(base.isValid());
    const auto setMode = [&](const QString &name, mode_t mode, uid_t owner = 0) {
        const QByteArray path = QFile::encodeName(base.filePath(name));
        QVERIFY(::chmod(path.constData(), mode) == 0);
        QVERIFY(::chown(path.constData(), owner, owner) == 0);
    };
    const auto make = [&](const QString &name, mode_t mode, uid_t owner = 0) {
        QFile f(base.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        setMode(name, mode, owner);
    };
    setMode(QString(), 0755);
    for (const char *folder :
         {"safe", "user", "open", "sticky", "sticky/safe", "sticky/user", "theirsticky"})
        QVERIFY(QDir(base.path()).mkdir(folder));
    setMode("open", 0777);
    setMode("user", 0755, 65534);
    setMode("sticky", 01777);
    setMode("sticky/user", 0755, 65534);
    setMode("theirsticky", 01777, 65534);
    for (const char *file :
         {"safe/seatwatch", "user/seatwatch", "open/seatwatch", "sticky/seatwatch",
          "sticky/safe/seatwatch", "sticky/user/seatwatch", "theirsticky/seatwatch"})
        make(file, 0755);
    make("safe/groupwritable", 0775);
    make("sticky/theirs", 0755, 65534);
    QVERIFY(QFile::link(base.filePath("safe/seatwatch"), base.filePath("safe/link")));
    QVERIFY(QFile::link(base.filePath("safe"), base.filePath("linked")));

    const QString path = base.filePath(helper);
    if (!accepted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("input helper not started"));
    QCOMPARE(InputHelperBinding::checkedHelperPath(path), accepted ? path : QString());
}

void TestInputHelperBinding::hubStartsNothingOnX11()
{
    QVERIFY(!Globals::instance().isWayland());
    Globals::instance().startInputHelper();
    QVERIFY(!Globals::instance().inputHelper());
}

void TestInputHelperBinding::hubStopsHelperAtSignOut()
{
    Globals &hub = Globals::instance();
    hub.setWayland();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("pkexec|input helper"));
    hub.startInputHelper(); // no privileged helper here: nothing starts
    InputHelperBinding *binding = hub.inputHelper();
    QVERIFY(binding);
    QVERIFY(!binding->isRunning());
    bind(*binding, "idle");
    QSignalSpy finished(binding, &InputHelperBinding::helperFinished);
    hub.startInputHelper();
    QTRY_VERIFY_WITH_TIMEOUT(binding->isRunning(), 3000);

    // While the helper is the live pointer source, the cursor is where its
    // last record put it.
    MouseEvent e {};
    e.type = MouseMoved;
    e.time = 9000;
    e.x = 321;
    e.y = 123;
    Body body = encode(e);
    QCOMPARE(&binding->gates(), &hub.helperGates());
    QVERIFY(Globals::helperMouseGate(9000, 1));
    UiohookWorker::instance()->dispatchMouseEvent(&body);
    QCOMPARE(cursorPosition(), QPoint(321, 123));
    Globals::helperMouseGate(9500, 0); // the hook saw the mouse later
    QCOMPARE(cursorPosition(), QCursor::pos());

    emit hub.ipcSendQuitChat();
    QVERIFY(finished.wait(3000));
    QCOMPARE(finished.first().first().toInt(), 0);
}

QTEST_MAIN(TestInputHelperBinding)
#include "tst_inputhelperbinding.moc"
