#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/inputhelperbinding.h"
#include "tracking/keymouseeventstracker.h"
#include "tracking/uiohookworker.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <utility>

using namespace InputEventRecord;

namespace {

struct Key
{
    int type;
    std::uint16_t keycode;
    std::uint16_t rawcode;
    std::uint16_t keychar;
    std::uint16_t mask;
};

} // namespace

Q_DECLARE_METATYPE(Key)

namespace {

Body keyRecord(const Key &key)
{
    KeyEvent event;
    event.type = key.type;
    event.time = 1700000000000;
    event.keycode = key.keycode;
    event.rawcode = key.rawcode;
    event.keychar = key.keychar;
    event.mask = key.mask;
    return encode(event);
}

Body mouseRecord(int type, std::uint16_t button, std::uint16_t clicks, QPoint pos,
                 std::uint64_t time = 1700000000000)
{
    MouseEvent event;
    event.type = type;
    event.time = time;
    event.button = button;
    event.clicks = clicks;
    event.x = std::int16_t(pos.x());
    event.y = std::int16_t(pos.y());
    return encode(event);
}

// Virtual key codes and raw codes (key symbols) of the keys used below.
constexpr std::uint16_t kA = 0x001E, kRawA = 0x61;
constexpr std::uint16_t kC = 0x002E, kRawC = 0x63;
constexpr std::uint16_t kW = 0x0011, kRawW = 0x77;
constexpr std::uint16_t k1 = 0x0002, kRaw1 = 0x31;
constexpr std::uint16_t kEnter = 0x001C, kRawEnter = 0xFF0D;
constexpr std::uint16_t kF5 = 0x003F, kRawF5 = 0xFFC2;
constexpr std::uint16_t kCtrlL = 0x001D, kRawCtrlL = 0xFFE3;
constexpr std::uint16_t kShiftL = 0x002A, kRawShiftL = 0xFFE1;
constexpr std::uint16_t kMetaL = 0x0E5B, kRawMetaL = 0xFFEB;

QStringList g_messages;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages << text;
}

} // namespace

class TestUiohookWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void workerMask_data();
    void workerMask();
    void shortcutCombination_data();
    void shortcutCombination();
    void keySequenceText_data();
    void keySequenceText();
    void keyNames_data();
    void keyNames();
    void keyEvents_data();
    void keyEvents();
    void unmatchedRelease();
    void hotKeyMarking_data();
    void hotKeyMarking();
    void keyLoggingHidesCharacters();
    void mouseEvents();
    void wheelEvent();
    void hookEventsFeedHelperGates();
    void helperRecordsReachTheHandlers();

private:
    QStringList m_events;
};

void TestUiohookWorker::initTestCase()
{
    UiohookWorker *worker = UiohookWorker::instance();
    KeyMouseEventsTracker *tracker = KeyMouseEventsTracker::instance();
    connect(worker, &UiohookWorker::keyPressed, this, [this](qint8 mask, const QString &key) {
        m_events << QStringLiteral("pressed %1 %2").arg(int(mask)).arg(key);
    });
    connect(worker, &UiohookWorker::keyTyped, this,
            [this](const QString &key) { m_events << QStringLiteral("typed ") + key; });
    connect(worker, &UiohookWorker::keyReleased, this,
            [this](const QString &key) { m_events << QStringLiteral("released ") + key; });
    connect(tracker, &KeyMouseEventsTracker::keyPressed, this,
            [this](const QString &sequence) { m_events << QStringLiteral("seq ") + sequence; });
}

void TestUiohookWorker::workerMask_data()
{
    QTest::addColumn<int>("hookMask");
    QTest::addColumn<int>("mask");
    QTest::newRow("left shift") << 0x01 << 0x02;
    QTest::newRow("right shift") << 0x10 << 0x02;
    QTest::newRow("left control") << 0x02 << 0x08;
    QTest::newRow("right control") << 0x20 << 0x08;
    QTest::newRow("left meta") << 0x04 << 0x10;
    QTest::newRow("right meta") << 0x40 << 0x10;
    QTest::newRow("left alt") << 0x08 << 0x04;
    QTest::newRow("right alt is altgr") << 0x80 << 0x20;
    QTest::newRow("both alts") << 0x88 << 0x24;
    QTest::newRow("everything") << 0xFF << 0x3E;
    QTest::newRow("lock bits ignored") << 0x6000 << 0x00;
}

void TestUiohookWorker::workerMask()
{
    QFETCH(int, hookMask);
    QFETCH(int, mask);
    QCOMPARE(int(UiohookWorker::workerMask(std::uint16_t(hookMask))), mask);
}

void TestUiohookWorker::shortcutCombination_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("keycode");
    QTest::addColumn<bool>("combination");
    QTest::newRow("ctrl c") << 0x08 << int(kC) << true;
    QTest::newRow("alt f5") << 0x04 << int(kF5) << true;
    QTest::newRow("meta f5") << 0x10 << int(kF5) << true;
    QTest::newRow("shift a") << 0x02 << int(kA) << false;
    QTest::newRow("altgr e") << 0x20 << 0x12 << false;
    QTest::newRow("altgr shift e") << 0x22 << 0x12 << true;
    QTest::newRow("left control itself") << 0x08 << int(kCtrlL) << false;
    QTest::newRow("right control itself") << 0x08 << 0x0E1D << false;
    QTest::newRow("shift itself") << 0x0A << int(kShiftL) << false;
    QTest::newRow("right alt itself") << 0x24 << 0x0E38 << false;
    QTest::newRow("plain a") << 0x00 << int(kA) << false;
}

void TestUiohookWorker::shortcutCombination()
{
    QFETCH(int, mask);
    QFETCH(int, keycode);
    QFETCH(bool, combination);
    QCOMPARE(UiohookWorker::isShortcutCombination(qint8(mask), std::uint16_t(keycode)),
             combination);
}

void TestUiohookWorker::keySequenceText_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("keyText");
    QTest::newRow("ctrl alt k") << 0x0C << "K"
                                << "CTRL+ALT+K"
                                << "ALT+CTRL+K";
    QTest::newRow("shift alone") << 0x02 << ""
                                 << "SHIFT"
                                 << "SHIFT";
    QTest::newRow("f5") << 0x00 << "F5"
                        << "F5"
                        << "F5";
    QTest::newRow("every modifier") << 0x3E << "A"
                                    << "CTRL+ALT+SHIFT+SUPER+ALTGR+A"
                                    << "SHIFT+ALT+CTRL+META+ALTGR+A";
    QTest::newRow("nothing") << 0x00 << ""
                             << ""
                             << "";
}

void TestUiohookWorker::keySequenceText()
{
    QFETCH(int, mask);
    QFETCH(QString, key);
    QFETCH(QString, sequence);
    QFETCH(QString, keyText);
    QCOMPARE(KeyMouseEventsTracker::keySequenceText(qint8(mask), key), sequence);
    QCOMPARE(UiohookWorker::keyText(qint8(mask), key), keyText);
}

void TestUiohookWorker::keyNames_data()
{
    QTest::addColumn<int>("keycode");
    QTest::addColumn<bool>("characters");
    QTest::addColumn<bool>("modifiers");
    QTest::addColumn<QString>("name");
    QTest::newRow("letter on press") << int(kA) << true << false << "A";
    QTest::newRow("letter in typed check") << int(kA) << false << false << "";
    QTest::newRow("backslash") << 0x002B << true << false << "\\";
    QTest::newRow("control on press") << int(kCtrlL) << true << false << "";
    QTest::newRow("control on release") << int(kCtrlL) << true << true << "CTRL";
    QTest::newRow("altgr on release") << 0x0E38 << true << true << "ALTGR";
    QTest::newRow("menu is a modifier") << 0x0E5D << true << false << "";
    QTest::newRow("enter") << int(kEnter) << false << false << "ENTER";
    QTest::newRow("f24") << 0x006B << false << false << "F24";
    QTest::newRow("keypad delete") << 0xEE53 << false << false << "KEYPAD_DELETE";
    QTest::newRow("arrow up") << 0xE048 << true << true << "UP";
    QTest::newRow("unknown") << 0x0054 << true << true << "";
}

void TestUiohookWorker::keyNames()
{
    QFETCH(int, keycode);
    QFETCH(bool, characters);
    QFETCH(bool, modifiers);
    QFETCH(QString, name);
    QCOMPARE(UiohookWorker::keyName(std::uint16_t(keycode), characters, modifiers), name);
}

void TestUiohookWorker::keyEvents_data()
{
    QTest::addColumn<QVector<Key>>("keys");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("lastKey");

    QTest::newRow("held key") << QVector<Key> {{KeyPressed, kA, kRawA, 0, 0},
                                               {KeyPressed, kA, kRawA, 0, 0},
                                               {KeyPressed, kA, kRawA, 0, 0},
                                               {KeyReleased, kA, kRawA, 0, 0}}
                              << QStringList {"seq A", "pressed 0 A", "released A"} << "A";
    QTest::newRow("control c") << QVector<Key> {{KeyPressed, kCtrlL, kRawCtrlL, 0, 0x02},
                                                {KeyPressed, kC, kRawC, 0, 0x02},
                                                {KeyTyped, 0, kRawC, 3, 0x02},
                                                {KeyReleased, kC, kRawC, 0, 0x02},
                                                {KeyReleased, kCtrlL, kRawCtrlL, 0, 0x02}}
                               << QStringList {"seq CTRL",     "pressed 8 ", "seq CTRL+C",
                                               "pressed 8 C",  "typed ",     "released C",
                                               "released CTRL"}
                               << "CTRL+C";
    QTest::newRow("shift 1 types !")
        << QVector<Key> {{KeyPressed, kShiftL, kRawShiftL, 0, 0x01},
                         {KeyPressed, k1, kRaw1, 0, 0x01},
                         {KeyTyped, 0, kRaw1, '!', 0x01},
                         {KeyReleased, k1, kRaw1, 0, 0x01},
                         {KeyReleased, kShiftL, kRawShiftL, 0, 0x01}}
        << QStringList {"seq SHIFT", "pressed 2 ", "seq SHIFT+1",   "pressed 2 1",
                        "typed !",   "released 1", "released SHIFT"}
        << "SHIFT+1";
    QTest::newRow("enter types nothing")
        << QVector<Key> {{KeyPressed, kEnter, kRawEnter, 0, 0},
                         {KeyTyped, 0, kRawEnter, 13, 0},
                         {KeyReleased, kEnter, kRawEnter, 0, 0}}
        << QStringList {"seq ENTER", "pressed 0 ENTER", "typed ", "released ENTER"} << "ENTER";
    QTest::newRow("meta f5") << QVector<Key> {{KeyPressed, kMetaL, kRawMetaL, 0, 0x04},
                                              {KeyPressed, kF5, kRawF5, 0, 0x04},
                                              {KeyReleased, kF5, kRawF5, 0, 0x04},
                                              {KeyReleased, kMetaL, kRawMetaL, 0, 0x04}}
                             << QStringList {"seq SUPER",     "pressed 16 ", "seq SUPER+F5",
                                             "pressed 16 F5", "released F5", "released META"}
                             << "META+F5";
    QTest::newRow("typed word character") << QVector<Key> {{KeyTyped, 0, 0xE9, 0xE9, 0}}
                                          << QStringList {QStringLiteral("typed \u00e9")} << "";
}

void TestUiohookWorker::keyEvents()
{
    QFETCH(QVector<Key>, keys);
    QFETCH(QStringList, events);
    QFETCH(QString, lastKey);
    KeyMouseEventsTracker *tracker = KeyMouseEventsTracker::instance();
    tracker->resetCounts();
    m_events.clear();
    for (const Key &key : qAsConst(keys)) {
        Body record = keyRecord(key);
        UiohookWorker::instance()->dispatchKeyEvent(&record);
    }
    QCOMPARE(m_events, events);
    QCOMPARE(tracker->keyCount(), keys.size()); // auto-repeats count too
    if (!lastKey.isEmpty())
        QCOMPARE(UiohookWorker::instance()->lastKey(), lastKey);
}

void TestUiohookWorker::unmatchedRelease()
{
    m_events.clear();
    QTest::ignoreMessage(QtWarningMsg, "released key not marked as pressed 30 \"A\"");
    Body record = keyRecord({KeyReleased, kA, 0x4242, 0, 0});
    UiohookWorker::instance()->dispatchKeyEvent(&record);
    QVERIFY(m_events.isEmpty());
}

void TestUiohookWorker::hotKeyMarking_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("reserved");
    QTest::newRow("ctrl alt w") << 0x0A << 1;
    QTest::newRow("right ctrl alt w") << 0x28 << 1;
    QTest::newRow("ctrl alt shift w") << 0x0B << 0;
    QTest::newRow("w") << 0x00 << 0;
    QTest::newRow("super w") << 0x04 << 0;
}

// A press that matches a registered hot key is marked in its record, and
// the tracker's key sequence activates that hot key.
void TestUiohookWorker::hotKeyMarking()
{
    QFETCH(int, mask);
    QFETCH(int, reserved);
    GlobalHotKey capture;
    GlobalHotKey other;
    QVERIFY(capture.setShortcut(QStringLiteral("CTRL+ALT+W")));
    QVERIFY(other.setShortcut(QStringLiteral("F9")));
    QSignalSpy activated(&capture, &GlobalHotKey::activated);
    UiohookWorker *worker = UiohookWorker::instance();
    Body press = keyRecord({KeyPressed, kW, kRawW, 0, std::uint16_t(mask)});
    worker->dispatchKeyEvent(&press);
    Body release = keyRecord({KeyReleased, kW, kRawW, 0, std::uint16_t(mask)});
    worker->dispatchKeyEvent(&release);
    QCOMPARE(int(readLE<std::uint16_t>(press, Offset::Reserved)), reserved);
    QCOMPARE(activated.size(), reserved);
}

void TestUiohookWorker::keyLoggingHidesCharacters()
{
    Globals::instance().setKeyLoggingEnabled(true);
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    for (int round = 0; round < 2; ++round) {
        for (const Key &key :
             {Key {KeyPressed, kCtrlL, kRawCtrlL, 0, 0x02}, Key {KeyPressed, kC, kRawC, 0, 0x02},
              Key {KeyTyped, 0, kRawC, 3, 0x02}, Key {KeyPressed, kA, kRawA, 0, 0x02},
              Key {KeyReleased, kA, kRawA, 0, 0x02}, Key {KeyReleased, kC, kRawC, 0, 0x02},
              Key {KeyReleased, kCtrlL, kRawCtrlL, 0, 0x02}}) {
            Body record = keyRecord(key);
            UiohookWorker::instance()->dispatchKeyEvent(&record);
        }
    }
    qInstallMessageHandler(previous);
    Globals::instance().setKeyLoggingEnabled(false);

    QCOMPARE(g_messages.filter(QStringLiteral("key logging is on")).size(), 1);
    QVERIFY(g_messages.contains(QStringLiteral("UiohookWorker: key pressed, mask: 2")));
    QVERIFY(g_messages.contains(QStringLiteral("UiohookWorker: key pressed, kcode: 46, mask: 2")));
    QVERIFY(g_messages.contains(QStringLiteral("UiohookWorker: keys still pressed (kcode): 29")));
    for (const QString &line : qAsConst(g_messages)) {
        QVERIFY2(!line.contains(QStringLiteral("raw")) && !line.contains(QStringLiteral("kchar"))
                     && !line.contains(QStringLiteral("CTRL+C")),
                 qPrintable(line));
    }
}

void TestUiohookWorker::mouseEvents()
{
    UiohookWorker *worker = UiohookWorker::instance();
    KeyMouseEventsTracker *tracker = KeyMouseEventsTracker::instance();
    tracker->resetCounts();
    QSignalSpy pressed(worker, &UiohookWorker::mousePressed);
    QSignalSpy released(worker, &UiohookWorker::mouseReleased);
    QSignalSpy moved(worker, &UiohookWorker::mouseMoved);
    QSignalSpy recordingPress(&Globals::instance(), &Globals::mousePressed);

    Body press = mouseRecord(MousePressed, Button::Right, 2, {10, 20});
    worker->dispatchMouseEvent(&press);
    Globals::instance().recordingActive = true;
    worker->dispatchMouseEvent(&press);
    Globals::instance().recordingActive = false;
    Body release = mouseRecord(MouseReleased, Button::Right, 2, {11, 21});
    worker->dispatchMouseEvent(&release);
    Body click = mouseRecord(MouseClicked, Button::Right, 2, {11, 21});
    worker->dispatchMouseEvent(&click);
    Body move = mouseRecord(MouseMoved, 0, 0, {-5, -7});
    worker->dispatchMouseEvent(&move);
    Body drag = mouseRecord(MouseDragged, 0, 0, {300, 400});
    worker->dispatchMouseEvent(&drag);

    QCOMPARE(pressed.size(), 2);
    QCOMPARE(pressed.first(), (QVariantList {QPoint(10, 20), 2, QVariant::fromValue<uint16_t>(2)}));
    QCOMPARE(recordingPress.size(), 1);
    QCOMPARE(released.size(), 1);
    QCOMPARE(released.first().first().toPoint(), QPoint(11, 21));
    QCOMPARE(moved.size(), 2);
    QCOMPARE(moved.first().first().toPoint(), QPoint(-5, -7));
    QCOMPARE(worker->lastMousePos(), QPoint(300, 400));
    QCOMPARE(tracker->mouseCount(), 6);
}

void TestUiohookWorker::wheelEvent()
{
    UiohookWorker *worker = UiohookWorker::instance();
    QSignalSpy wheel(worker, &UiohookWorker::mouseWheel);
    for (std::uint8_t scrollType : {Scroll::Unit, Scroll::Block}) {
        WheelEvent event;
        event.type = MouseWheel;
        event.x = 50;
        event.y = -60;
        event.scrollType = scrollType;
        event.amount = 3;
        event.rotation = -1;
        event.direction = WheelDirection::Vertical;
        Body record = encode(event);
        worker->dispatchMouseEvent(&record);
    }
    QCOMPARE(wheel.size(), 2);
    QCOMPARE(wheel.at(0),
             (QVariantList {QPoint(50, -60), false, int(WheelDirection::Vertical), -3}));
    QCOMPARE(wheel.at(1).at(1).toBool(), true);
    QCOMPARE(worker->lastMousePos(), QPoint(50, -60));
}

// Hook events hold the input helper's records back, so activity that both
// see is counted once.
void TestUiohookWorker::hookEventsFeedHelperGates()
{
    UiohookWorker *worker = UiohookWorker::instance();
    Globals::instance().helperGates().reset();
    QVERIFY(!Globals::isHelperInputIgnored());
    Body press = keyRecord({KeyPressed, kF5, kRawF5, 0, 0});
    worker->dispatchHookRecord(&press);
    Body release = keyRecord({KeyReleased, kF5, kRawF5, 0, 0});
    worker->dispatchHookRecord(&release);
    QVERIFY(Globals::isHelperInputIgnored());

    const std::uint64_t time = 1700000005000;
    Body move = mouseRecord(MouseMoved, 0, 0, {1, 1}, time);
    worker->dispatchHookRecord(&move);
    QVERIFY(!Globals::helperMouseGate(time + 999, 1));
    QVERIFY(Globals::helperMouseGate(time + 1001, 1));

    QSignalSpy started(worker, &UiohookWorker::started);
    Header enabled;
    enabled.type = HookEnabled;
    Body hookEnabled {};
    writeHeader(hookEnabled, enabled);
    QTest::ignoreMessage(QtInfoMsg, "UiohookWorker started");
    worker->dispatchHookRecord(&hookEnabled);
    QCOMPARE(started.size(), 1);
    Globals::instance().helperGates().reset();
}

// On Wayland sessions the helper's records take the same road, on the GUI
// thread.
void TestUiohookWorker::helperRecordsReachTheHandlers()
{
    KeyMouseEventsTracker *tracker = KeyMouseEventsTracker::instance();
    InputHelperBinding binding;
    emit Globals::instance().inputHelperCreated(&binding);
    tracker->resetCounts();
    QSignalSpy released(tracker, &KeyMouseEventsTracker::keyReleased);
    QSignalSpy pressed(tracker, &KeyMouseEventsTracker::mousePressed);
    emit binding.keyRecord(keyRecord({KeyPressed, kF5, kRawF5, 0, 0}));
    emit binding.keyRecord(keyRecord({KeyReleased, kF5, kRawF5, 0, 0}));
    emit binding.mouseRecord(mouseRecord(MousePressed, Button::Left, 1, {7, 8}));
    QCOMPARE(tracker->keyCount(), 2);
    QCOMPARE(tracker->mouseCount(), 1);
    QCOMPARE(released.size(), 1);
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(UiohookWorker::instance()->lastMousePos(), QPoint(7, 8));
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestUiohookWorker test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uiohookworker.moc"
