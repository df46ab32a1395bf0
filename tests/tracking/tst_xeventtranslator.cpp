#include "platform/inputhook/serverclock.h"
#include "platform/inputhook/xeventtranslator.h"
#include "platform/inputhook/xkeycodes.h"
#include "platform/inputhook/xkeylookup.h"

#include <QTest>
#include <QVector>

#include <X11/X.h>

#include <map>

using namespace InputEventRecord;

namespace {

// X key codes (Linux input code + 8) used below.
constexpr unsigned kShiftL = 50;
constexpr unsigned kShiftR = 62;
constexpr unsigned kCtrlR = 105;
constexpr unsigned kAltR = 108;
constexpr unsigned kSuperL = 133;
constexpr unsigned kKeyA = 38;
constexpr unsigned kKeyC = 54;
constexpr unsigned kKey1 = 10;
constexpr unsigned kF5 = 71;
constexpr unsigned kKeyE = 26;

// A keyboard that types lower-case letters, upper case with Shift, "!" for
// Shift+1 and a character outside the BMP on E.
class FakeKeys : public XKeyLookup
{
public:
    std::uint16_t rawCode(unsigned keycode) override { return std::uint16_t(0x1000 + keycode); }
    char32_t character(unsigned keycode, unsigned state) override
    {
        const bool shift = state & ShiftMask;
        switch (keycode) {
        case kKeyA:
            return (state & ControlMask) ? 0x01 : (shift ? 'A' : 'a');
        case kKeyC:
            return (state & ControlMask) ? 0x03 : (shift ? 'C' : 'c');
        case kKey1:
            return shift ? '!' : '1';
        case kKeyE:
            return 0x1F600;
        default:
            return 0;
        }
    }
};

struct Fixture
{
    FakeKeys keys;
    QVector<Body> out;
    XEventTranslator translator {keys, [this](Body &body) {
                                     out.append(body);
                                 }};

    void send(int type, unsigned detail, unsigned state = 0, std::uint64_t time = 1000, int x = 0,
              int y = 0)
    {
        XDeviceEvent event;
        event.type = type;
        event.detail = detail;
        event.state = state;
        event.rootX = x;
        event.rootY = y;
        translator.translate(event, time);
    }
    int type(int i) const { return readHeader(out.at(i)).type; }
};

} // namespace

class TestXEventTranslator : public QObject
{
    Q_OBJECT

private slots:
    void virtualKeys_data();
    void virtualKeys();
    void modifierMask_data();
    void modifierMask();
    void staleModifierIsDropped();
    void typedCharacters_data();
    void typedCharacters();
    void buttons_data();
    void buttons();
    void clickCount_data();
    void clickCount();
    void dragAndClick();
    void wheel_data();
    void wheel();
    void serverClock();
};

void TestXEventTranslator::virtualKeys_data()
{
    QTest::addColumn<unsigned>("xKeycode");
    QTest::addColumn<int>("virtualKey");
    QTest::newRow("escape") << 9u << 0x0001;
    QTest::newRow("A") << kKeyA << 0x001E;
    QTest::newRow("left shift") << kShiftL << 0x002A;
    QTest::newRow("keypad dot") << 91u << 0x0053;
    QTest::newRow("F11") << 95u << 0x0057;
    QTest::newRow("keypad enter") << 104u << 0x0E1C;
    QTest::newRow("right control") << kCtrlR << 0x0E1D;
    QTest::newRow("right alt") << kAltR << 0x0E38;
    QTest::newRow("home") << 110u << 0x0E47;
    QTest::newRow("up") << 111u << 0xE048;
    QTest::newRow("delete") << 119u << 0x0E53;
    QTest::newRow("left meta") << kSuperL << 0x0E5B;
    QTest::newRow("menu") << 135u << 0x0E5D;
    QTest::newRow("F13") << 191u << 0x005B;
    QTest::newRow("F16") << 194u << 0x0063;
    QTest::newRow("F24") << 202u << 0x006B;
    QTest::newRow("next track") << 171u << 0xE019;
    QTest::newRow("no key") << 0u << 0;
    QTest::newRow("unmapped") << 255u << 0;
    QTest::newRow("out of range") << 300u << 0;
}

void TestXEventTranslator::virtualKeys()
{
    QFETCH(unsigned, xKeycode);
    QFETCH(int, virtualKey);
    QCOMPARE(int(virtualKeyForXKeycode(xKeycode)), virtualKey);
}

// Each row presses and releases keys in order; the column lists the mask of
// every key event the translator sends (typed events left out).
void TestXEventTranslator::modifierMask_data()
{
    QTest::addColumn<QVector<unsigned>>("keys"); // X key code, + 1000 for a release
    QTest::addColumn<QVector<int>>("masks");
    QTest::newRow("left shift and A")
        << QVector<unsigned> {kShiftL, kKeyA, 1000 + kKeyA, 1000 + kShiftL}
        << QVector<int> {0x01, 0x01, 0x01, 0x01};
    QTest::newRow("both shifts") << QVector<unsigned> {kShiftL, kShiftR, 1000 + kShiftL, kKeyA}
                                 << QVector<int> {0x01, 0x11, 0x11, 0x10};
    QTest::newRow("right control") << QVector<unsigned> {kCtrlR, kKeyC, 1000 + kCtrlR, kKeyA}
                                   << QVector<int> {0x20, 0x20, 0x20, 0x00};
    QTest::newRow("right alt and super")
        << QVector<unsigned> {kAltR, kSuperL, kKeyA} << QVector<int> {0x80, 0x84, 0x84};
}

void TestXEventTranslator::modifierMask()
{
    QFETCH(QVector<unsigned>, keys);
    QFETCH(QVector<int>, masks);
    Fixture f;
    unsigned state = 0;
    const auto stateBit = [](unsigned keycode) -> unsigned {
        switch (keycode) {
        case kShiftL:
        case kShiftR:
            return ShiftMask;
        case kCtrlR:
            return ControlMask;
        case kAltR:
            return Mod5Mask;
        case kSuperL:
            return Mod4Mask;
        default:
            return 0;
        }
    };
    QMap<unsigned, bool> held;
    for (unsigned key : keys) {
        const bool release = key >= 1000;
        const unsigned code = release ? key - 1000 : key;
        f.send(release ? KeyRelease : KeyPress, code, state);
        held[code] = !release;
        state = 0;
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            state |= it.value() ? stateBit(it.key()) : 0;
    }
    QVector<int> got;
    for (const Body &body : qAsConst(f.out)) {
        if (readHeader(body).type != KeyTyped)
            got << readHeader(body).mask;
    }
    QCOMPARE(got, masks);
}

// A Shift released before the hook started (or lost) leaves no bit behind:
// the core state of the next event says Shift is up.
void TestXEventTranslator::staleModifierIsDropped()
{
    Fixture f;
    f.translator.setModifiers(Mask::ShiftLeft | Mask::CtrlLeft);
    f.send(KeyPress, kKeyA, ControlMask);
    QCOMPARE(int(readHeader(f.out.first()).mask), int(Mask::CtrlLeft));
}

void TestXEventTranslator::typedCharacters_data()
{
    QTest::addColumn<unsigned>("keycode");
    QTest::addColumn<unsigned>("state");
    QTest::addColumn<QVector<int>>("characters");
    QTest::newRow("a") << kKeyA << 0u << QVector<int> {'a'};
    QTest::newRow("shift a") << kKeyA << unsigned(ShiftMask) << QVector<int> {'A'};
    QTest::newRow("shift 1") << kKey1 << unsigned(ShiftMask) << QVector<int> {'!'};
    QTest::newRow("control c") << kKeyC << unsigned(ControlMask) << QVector<int> {3};
    QTest::newRow("F5 types nothing") << kF5 << 0u << QVector<int> {};
    QTest::newRow("surrogate pair") << kKeyE << 0u << QVector<int> {0xD83D, 0xDE00};
}

void TestXEventTranslator::typedCharacters()
{
    QFETCH(unsigned, keycode);
    QFETCH(unsigned, state);
    QFETCH(QVector<int>, characters);
    Fixture f;
    f.send(KeyPress, keycode, state, 4242);
    QCOMPARE(f.out.size(), 1 + characters.size());
    const KeyEvent press = decodeKey(f.out.first());
    QCOMPARE(press.type, int(KeyPressed));
    QCOMPARE(press.time, std::uint64_t(4242));
    for (int i = 0; i < characters.size(); ++i) {
        const KeyEvent typed = decodeKey(f.out.at(1 + i));
        QCOMPARE(typed.type, int(KeyTyped));
        QCOMPARE(int(typed.keychar), characters.at(i));
        QCOMPARE(typed.rawcode, press.rawcode); // the typed event names its key
        QCOMPARE(int(typed.keycode), 0);
    }
}

void TestXEventTranslator::buttons_data()
{
    QTest::addColumn<unsigned>("xButton");
    QTest::addColumn<int>("button");
    QTest::newRow("left") << 1u << int(Button::Left);
    QTest::newRow("middle") << 2u << int(Button::Middle);
    QTest::newRow("right") << 3u << int(Button::Right);
    QTest::newRow("side") << 8u << int(Button::Side);
    QTest::newRow("extra") << 9u << int(Button::Extra);
    QTest::newRow("other") << 12u << 0;
}

void TestXEventTranslator::buttons()
{
    QFETCH(unsigned, xButton);
    QFETCH(int, button);
    Fixture f;
    f.send(ButtonPress, xButton, 0, 1000, 300, -20);
    f.send(ButtonRelease, xButton, 0, 1050, 300, -20);
    QCOMPARE(f.out.size(), 3);
    const int types[] = {MousePressed, MouseReleased, MouseClicked};
    for (int i = 0; i < 3; ++i) {
        const MouseEvent event = decodeMouse(f.out.at(i));
        QCOMPARE(event.type, types[i]);
        QCOMPARE(int(event.button), button);
        QCOMPARE(int(event.clicks), 1);
        QCOMPARE(int(event.x), 300);
        QCOMPARE(int(event.y), -20);
    }
}

void TestXEventTranslator::clickCount_data()
{
    QTest::addColumn<QVector<int>>("presses"); // time of each press; < 0: motion first
    QTest::addColumn<QVector<int>>("clicks");
    QTest::newRow("double click") << QVector<int> {1000, 1150} << QVector<int> {1, 2};
    QTest::newRow("triple click") << QVector<int> {1000, 1150, 1300} << QVector<int> {1, 2, 3};
    QTest::newRow("too slow") << QVector<int> {1000, 1201} << QVector<int> {1, 1};
    QTest::newRow("moved between") << QVector<int> {1000, -1100} << QVector<int> {1, 1};
}

void TestXEventTranslator::clickCount()
{
    QFETCH(QVector<int>, presses);
    QFETCH(QVector<int>, clicks);
    Fixture f;
    for (int time : presses) {
        if (time < 0) {
            time = -time;
            f.send(MotionNotify, 0, 0, std::uint64_t(time - 10), 5, 5);
        }
        f.send(ButtonPress, Button1, 0, std::uint64_t(time));
        f.send(ButtonRelease, Button1, Button1Mask, std::uint64_t(time + 20));
    }
    QVector<int> got;
    for (const Body &body : qAsConst(f.out)) {
        if (readHeader(body).type == MousePressed)
            got << decodeMouse(body).clicks;
    }
    QCOMPARE(got, clicks);
}

// Motion with a button held is a drag, and a press that became a drag is
// no click.
void TestXEventTranslator::dragAndClick()
{
    Fixture f;
    f.send(MotionNotify, 0, 0, 900, 10, 10);
    f.send(ButtonPress, Button3, 0, 1000, 10, 10);
    f.send(MotionNotify, 0, Button3Mask, 1010, 20, 30);
    f.send(ButtonRelease, Button3, Button3Mask, 1020, 20, 30);
    f.send(MotionNotify, 0, 0, 1030, 25, 35);
    QVector<int> types;
    for (int i = 0; i < f.out.size(); ++i)
        types << f.type(i);
    QCOMPARE(types,
             (QVector<int> {MouseMoved, MousePressed, MouseDragged, MouseReleased, MouseMoved}));
    const MouseEvent drag = decodeMouse(f.out.at(2));
    QCOMPARE(int(drag.button), 0);
    QCOMPARE(QPoint(drag.x, drag.y), QPoint(20, 30));
}

void TestXEventTranslator::wheel_data()
{
    QTest::addColumn<unsigned>("xButton");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("direction");
    QTest::newRow("up") << 4u << -1 << int(WheelDirection::Vertical);
    QTest::newRow("down") << 5u << 1 << int(WheelDirection::Vertical);
    QTest::newRow("left") << 6u << -1 << int(WheelDirection::Horizontal);
    QTest::newRow("right") << 7u << 1 << int(WheelDirection::Horizontal);
}

void TestXEventTranslator::wheel()
{
    QFETCH(unsigned, xButton);
    QFETCH(int, rotation);
    QFETCH(int, direction);
    Fixture f;
    f.send(ButtonPress, xButton, 0, 1000, 640, 480);
    f.send(ButtonRelease, xButton, 0, 1001, 640, 480);
    QCOMPARE(f.out.size(), 1); // the release of a wheel step is no event
    const WheelEvent wheel = decodeWheel(f.out.first());
    QCOMPARE(wheel.type, int(MouseWheel));
    QCOMPARE(int(wheel.rotation), rotation);
    QCOMPARE(int(wheel.direction), direction);
    QCOMPARE(int(wheel.amount), 3);
    QCOMPARE(int(wheel.scrollType), int(Scroll::Unit));
    QCOMPARE(QPoint(wheel.x, wheel.y), QPoint(640, 480));
}

void TestXEventTranslator::serverClock()
{
    ServerClock clock;
    const std::uint64_t epoch = 1700000000000;
    // Arrived 40 ms late, then 5 ms late: the smaller lateness wins.
    QCOMPARE(clock.toEpochMs(1000, epoch + 1040), epoch + 1040);
    QCOMPARE(clock.toEpochMs(2000, epoch + 2005), epoch + 2005);
    QCOMPARE(clock.toEpochMs(1500, epoch + 2006), epoch + 1505); // out of order, batched
    // Across the 32-bit wrap of the server clock.
    ServerClock wrapping;
    const std::uint32_t nearWrap = 0xFFFFFF00u;
    QCOMPARE(wrapping.toEpochMs(nearWrap, epoch), epoch);
    QCOMPARE(wrapping.toEpochMs(0x100, epoch + 0x200), epoch + 0x200);
    QCOMPARE(wrapping.toEpochMs(nearWrap + 0x10, epoch + 0x201), epoch + 0x10);
    // The wall clock jumping forward by an hour starts a new estimate.
    QCOMPARE(clock.toEpochMs(3000, epoch + 3005 + 3600000), epoch + 3005 + 3600000);
}

QTEST_APPLESS_MAIN(TestXEventTranslator)
#include "tst_xeventtranslator.moc"
