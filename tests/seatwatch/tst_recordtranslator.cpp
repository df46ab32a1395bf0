#include "displayrectsource.h"
#include "keyboardstate.h"
#include "recordtranslator.h"

#include <QTest>

#include <xkbcommon/xkbcommon.h>

#include <limits>

using namespace InputEventRecord;

Q_DECLARE_METATYPE(DisplayRect)

namespace {
// A rectangle source a test can change, counting how often it is read.
class FakeRects : public DisplayRectSource
{
public:
    std::optional<DisplayRect> read() override
    {
        ++reads;
        return rect;
    }
    std::optional<DisplayRect> rect;
    int reads = 0;
};

std::unique_ptr<KeyboardState> keyboard(const char *layout)
{
    const xkb_rule_names names {"evdev", "pc105", layout, "", ""};
    KeyboardState::Error error = KeyboardState::NoError;
    auto state = KeyboardState::create(error, &names);
    if (!state)
        qFatal("no keymap for layout %s (error %d)", layout, int(error));
    return state;
}

SeatEvent seatEvent(SeatEvent::Kind kind, std::uint64_t ms = 1000)
{
    SeatEvent e;
    e.kind = kind;
    e.monotonicMs = ms;
    e.epochMs = 1700000000000ull + ms;
    return e;
}

SeatEvent key(int signedCode)
{
    SeatEvent e = seatEvent(SeatEvent::Key);
    e.code = std::uint32_t(std::abs(signedCode));
    e.pressed = signedCode > 0;
    return e;
}

SeatEvent motion(double dx, double dy)
{
    SeatEvent e = seatEvent(SeatEvent::Motion);
    e.x = dx;
    e.y = dy;
    return e;
}

SeatEvent button(std::uint32_t code, bool pressed, std::uint64_t ms = 1000)
{
    SeatEvent e = seatEvent(SeatEvent::Button, ms);
    e.code = code;
    e.pressed = pressed;
    return e;
}

MouseEvent mouse(const std::optional<Record> &record)
{
    if (!record || readTag(record->data()) != MouseTag)
        qFatal("expected a mouse record");
    Body body {};
    std::int32_t tag = 0;
    unframe(record->data(), record->size(), tag, body);
    return decodeMouse(body);
}
} // namespace

class TestRecordTranslator : public QObject
{
    Q_OBJECT

private slots:
    void keyRecords_data();
    void keyRecords();
    void keyRecordCarriesTimeAndTag();
    void rounding_data();
    void rounding();
    void relativeMotion_data();
    void relativeMotion();
    void absoluteMotion_data();
    void absoluteMotion();
    void buttons_data();
    void buttons();
    void ignoredKinds();
    void rectangleRefreshRule();
    void badRectanglesKeepLastGood_data();
    void badRectanglesKeepLastGood();
};

// Each row presses (positive code) and releases (negative) keys in order and
// checks the record of the last one.
void TestRecordTranslator::keyRecords_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rawcode");
    QTest::addColumn<int>("mask");

    const QByteArray us("us");
    QTest::newRow("a pressed") << us << QList<int> {30} << 4 << int('a') << 0;
    QTest::newRow("a released") << us << QList<int> {30, -30} << 5 << int('a') << 0;
    QTest::newRow("left shift") << us << QList<int> {42} << 4 << XKB_KEY_Shift_L << 1;
    QTest::newRow("left shift released") << us << QList<int> {42, -42} << 5 << XKB_KEY_Shift_L << 1;
    QTest::newRow("A with left shift") << us << QList<int> {42, 30} << 4 << int('A') << 17;
    QTest::newRow("A with right shift") << us << QList<int> {54, 30} << 4 << int('A') << 17;
    QTest::newRow("right shift") << us << QList<int> {54} << 4 << XKB_KEY_Shift_R << 16;
    QTest::newRow("left control") << us << QList<int> {29} << 4 << XKB_KEY_Control_L << 2;
    QTest::newRow("right control") << us << QList<int> {97} << 4 << XKB_KEY_Control_R << 32;
    QTest::newRow("control released") << us << QList<int> {29, -29} << 5 << XKB_KEY_Control_L << 2;
    QTest::newRow("c with control") << us << QList<int> {29, 46} << 4 << int('c') << 34;
    QTest::newRow("c with right control") << us << QList<int> {97, 46} << 4 << int('c') << 34;
    QTest::newRow("left alt") << us << QList<int> {56} << 4 << XKB_KEY_Alt_L << 8;
    QTest::newRow("tab with left alt") << us << QList<int> {56, 15} << 4 << XKB_KEY_Tab << 8;
    QTest::newRow("right alt") << us << QList<int> {100} << 4 << XKB_KEY_Alt_R << 128;
    QTest::newRow("a with right alt") << us << QList<int> {100, 30} << 4 << int('a') << 8;
    QTest::newRow("left meta") << us << QList<int> {125} << 4 << XKB_KEY_Super_L << 4;
    QTest::newRow("right meta") << us << QList<int> {126} << 4 << XKB_KEY_Super_R << 64;
    QTest::newRow("a with meta") << us << QList<int> {125, 30} << 4 << int('a') << 68;
    QTest::newRow("control shift a") << us << QList<int> {29, 42, 30} << 4 << int('A') << 51;
    QTest::newRow("a after shift released") << us << QList<int> {42, -42, 30} << 4 << int('a') << 0;
    QTest::newRow("keypad enter") << us << QList<int> {96} << 4 << XKB_KEY_KP_Enter << 0;
    QTest::newRow("up arrow") << us << QList<int> {103} << 4 << XKB_KEY_Up << 0;
    QTest::newRow("code beyond 8-bit xkb codes")
        << us << QList<int> {42, 248} << 4 << XKB_KEY_XF86AudioMicMute << 0;
    // On a layout with AltGr the right Alt key is a level shift, not Alt.
    const QByteArray de("de");
    QTest::newRow("altgr") << de << QList<int> {100} << 4 << XKB_KEY_ISO_Level3_Shift << 128;
    QTest::newRow("q with altgr") << de << QList<int> {100, 16} << 4 << XKB_KEY_at << 0;
    QTest::newRow("altgr released")
        << de << QList<int> {100, -100} << 5 << XKB_KEY_ISO_Level3_Shift << 128;
}

void TestRecordTranslator::keyRecords()
{
    QFETCH(QByteArray, layout);
    QFETCH(QList<int>, keys);
    QFETCH(int, type);
    QFETCH(int, rawcode);
    QFETCH(int, mask);

    auto state = keyboard(layout.constData());
    RecordTranslator translator;
    std::optional<Record> record;
    for (int code : keys)
        record = translator.translate(key(code), *state);
    QVERIFY(record);
    QCOMPARE(readTag(record->data()), KeyboardTag);
    Body body {};
    std::int32_t tag = 0;
    QVERIFY(unframe(record->data(), record->size(), tag, body));
    const KeyEvent k = decodeKey(body);
    QCOMPARE(k.type, type);
    QCOMPARE(int(k.keycode), std::abs(keys.last()));
    QCOMPARE(int(k.rawcode), rawcode & 0xFFFF);
    QCOMPARE(int(k.mask), mask);
    QCOMPARE(int(k.reserved), 1);
    QCOMPARE(int(k.keychar), 0);
}

void TestRecordTranslator::keyRecordCarriesTimeAndTag()
{
    auto state = keyboard("us");
    RecordTranslator translator;
    SeatEvent e = key(30);
    e.epochMs = 1734567890123ull;
    const auto record = translator.translate(e, *state);
    QVERIFY(record);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(record->data()), 4),
             QByteArray("\x00\x00\x04\xDB", 4));
    Body body {};
    std::int32_t tag = 0;
    unframe(record->data(), record->size(), tag, body);
    QCOMPARE(decodeKey(body).time, 1734567890123ull);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(body.data()) + 26, 14),
             QByteArray(14, '\0'));
}

void TestRecordTranslator::rounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::newRow("2.5") << 2.5 << 3.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("2.4999") << 2.4999 << 2.0;
    QTest::newRow("-0.5") << -0.5 << 0.0;
    QTest::newRow("-0.51") << -0.51 << -1.0;
    QTest::newRow("7") << 7.0 << 7.0;
}

void TestRecordTranslator::rounding()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(RecordTranslator::roundHalfUp(value), rounded);
}

void TestRecordTranslator::relativeMotion_data()
{
    QTest::addColumn<DisplayRect>("rect");
    QTest::addColumn<QList<double>>("moves"); // dx, dy pairs
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");

    const DisplayRect initial;
    const DisplayRect around {-100, -100, 1919, 1079};
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("stops at the top left") << initial << QList<double> {10, 10, -50, -50} << 0 << 0;
    QTest::newRow("never beyond the right") << initial << QList<double> {5000, 0} << 1919 << 0;
    QTest::newRow("never below the bottom") << initial << QList<double> {3, 2000} << 3 << 1079;
    QTest::newRow("moves freely inside")
        << initial << QList<double> {100, 50, 20, -10} << 120 << 40;
    QTest::newRow("half rounds up") << initial << QList<double> {2.5, 1.5} << 3 << 2;
    QTest::newRow("negative half rounds up") << around << QList<double> {-2.5, -3.5} << -2 << -3;
    QTest::newRow("small deltas are lost")
        << initial << QList<double> {0.4, 0.4, 0.4, 0.4} << 0 << 0;
    QTest::newRow("left and above the origin")
        << around << QList<double> {-500, -500} << -100 << -100;
    QTest::newRow("infinite delta") << initial << QList<double> {inf, -inf} << 1919 << 0;
    QTest::newRow("single pixel desktop")
        << DisplayRect {7, 9, 7, 9} << QList<double> {400, -3} << 7 << 9;
}

void TestRecordTranslator::relativeMotion()
{
    QFETCH(DisplayRect, rect);
    QFETCH(QList<double>, moves);
    QFETCH(int, x);
    QFETCH(int, y);

    FakeRects rects;
    rects.rect = rect;
    RecordTranslator translator(&rects);
    translator.refreshRect();
    auto state = keyboard("us");
    MouseEvent last;
    for (int i = 0; i + 1 < moves.size(); i += 2)
        last = mouse(translator.translate(motion(moves[i], moves[i + 1]), *state));
    QCOMPARE(last.type, std::int32_t(MouseMoved));
    QCOMPARE(int(last.x), x);
    QCOMPARE(int(last.y), y);
    QCOMPARE(int(last.button), 0);
    QCOMPARE(int(last.clicks), 0);
    QCOMPARE(int(last.mask), 0);
    QCOMPARE(int(last.reserved), 0);
    QCOMPARE(translator.x(), x);
    QCOMPARE(translator.y(), y);
}

void TestRecordTranslator::absoluteMotion_data()
{
    QTest::addColumn<DisplayRect>("rect");
    QTest::addColumn<double>("scaledX");
    QTest::addColumn<double>("scaledY");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    const DisplayRect shifted {100, 0, 1919, 1079};
    QTest::newRow("not shifted by left, clamped to it") << shifted << 50.0 << 20.0 << 100 << 20;
    QTest::newRow("inside") << shifted << 1000.5 << 539.49 << 1001 << 539;
    QTest::newRow("beyond the edge") << DisplayRect() << 1919.6 << 1080.0 << 1919 << 1079;
    QTest::newRow("negative scaled value") << DisplayRect() << -3.0 << -0.4 << 0 << 0;
}

void TestRecordTranslator::absoluteMotion()
{
    QFETCH(DisplayRect, rect);
    QFETCH(double, scaledX);
    QFETCH(double, scaledY);
    QFETCH(int, x);
    QFETCH(int, y);
    FakeRects rects;
    rects.rect = rect;
    RecordTranslator translator(&rects);
    translator.refreshRect();
    auto state = keyboard("us");
    SeatEvent e = seatEvent(SeatEvent::AbsoluteMotion);
    e.x = scaledX;
    e.y = scaledY;
    const MouseEvent m = mouse(translator.translate(e, *state));
    QCOMPARE(m.type, std::int32_t(MouseMoved));
    QCOMPARE(int(m.x), x);
    QCOMPARE(int(m.y), y);
}

void TestRecordTranslator::buttons_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("button");
    QTest::newRow("left") << 272 << 1;
    QTest::newRow("right") << 273 << 2;
    QTest::newRow("middle") << 274 << 3;
    QTest::newRow("side") << 275 << 4;
    QTest::newRow("extra") << 276 << 5;
    QTest::newRow("forward") << 277 << 0;
    QTest::newRow("task") << 279 << 0;
    QTest::newRow("below left") << 271 << 0;
    QTest::newRow("joystick") << 288 << 0;
}

void TestRecordTranslator::buttons()
{
    QFETCH(int, code);
    QFETCH(int, button);
    RecordTranslator translator;
    auto state = keyboard("us");
    translator.translate(motion(40, 30), *state);

    const MouseEvent press = mouse(translator.translate(::button(code, true), *state));
    QCOMPARE(press.type, std::int32_t(MousePressed));
    QCOMPARE(int(press.button), button);
    QCOMPARE(int(press.clicks), 1);
    QCOMPARE(int(press.x), 40);
    QCOMPARE(int(press.y), 30);
    QCOMPARE(press.time, 1700000001000ull);

    const MouseEvent moved = mouse(translator.translate(motion(1, 1), *state));
    QCOMPARE(int(moved.button), 0);
    QCOMPARE(int(moved.clicks), 0);

    const MouseEvent release = mouse(translator.translate(::button(code, false), *state));
    QCOMPARE(release.type, std::int32_t(MouseReleased));
    QCOMPARE(int(release.button), button);
    QCOMPARE(int(release.clicks), 0);
    QCOMPARE(int(release.x), 41);
    QCOMPARE(int(release.y), 31);
}

void TestRecordTranslator::ignoredKinds()
{
    FakeRects rects;
    RecordTranslator translator(&rects);
    auto state = keyboard("us");
    translator.translate(motion(5, 6), *state);
    SeatEvent other = seatEvent(SeatEvent::Other, 50000);
    other.code = 272;
    other.pressed = true;
    other.x = 100;
    QVERIFY(!translator.translate(other, *state));
    QCOMPARE(translator.x(), 5);
    QCOMPARE(translator.y(), 6);
    QCOMPARE(rects.reads, 0);
}

void TestRecordTranslator::rectangleRefreshRule()
{
    FakeRects rects;
    rects.rect = DisplayRect {0, 0, 999, 799};
    RecordTranslator translator(&rects);
    auto state = keyboard("us");
    QCOMPARE(rects.reads, 0);
    translator.refreshRect(); // at start
    QCOMPARE(rects.reads, 1);

    rects.rect = DisplayRect {0, 0, 99, 99};
    QCOMPARE(mouse(translator.translate(motion(5000, 5000), *state)).x, std::int16_t(999));
    QCOMPARE(rects.reads, 1); // motion never refreshes

    translator.translate(button(272, true, 5000), *state); // the first button always refreshes
    QCOMPARE(rects.reads, 2);
    QCOMPARE(translator.rect().right, 99);
    QCOMPARE(mouse(translator.translate(motion(1, 1), *state)).x, std::int16_t(99));

    rects.rect = DisplayRect {0, 0, 2559, 1439};
    translator.translate(button(272, false, 15000), *state); // not after 5000 + 10000
    QCOMPARE(rects.reads, 2);
    QCOMPARE(mouse(translator.translate(motion(500, 500), *state)).x, std::int16_t(99));

    translator.translate(button(273, true, 15001), *state);
    QCOMPARE(rects.reads, 3);
    QCOMPARE(mouse(translator.translate(motion(500, 500), *state)).x, std::int16_t(599));

    translator.translate(button(273, false, 25001), *state);
    QCOMPARE(rects.reads, 3);
    translator.translate(button(273, false, 25002), *state);
    QCOMPARE(rects.reads, 4);
}

void TestRecordTranslator::badRectanglesKeepLastGood_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<DisplayRect>("bad");
    QTest::newRow("nothing readable") << false << DisplayRect();
    QTest::newRow("left beyond right") << true << DisplayRect {500, 0, 100, 1079};
    QTest::newRow("top beyond bottom") << true << DisplayRect {0, 900, 1919, 100};
    QTest::newRow("huge values") << true << DisplayRect {0, 0, 0x7fffffff, 0x7fffffff};
    QTest::newRow("huge negative") << true << DisplayRect {-0x7fffffff, 0, 10, 10};
}

void TestRecordTranslator::badRectanglesKeepLastGood()
{
    QFETCH(bool, readable);
    QFETCH(DisplayRect, bad);
    FakeRects rects;
    rects.rect = DisplayRect {-1280, 0, 1919, 1079};
    RecordTranslator translator(&rects);
    auto state = keyboard("us");
    translator.refreshRect();
    rects.rect = readable ? std::optional<DisplayRect>(bad) : std::nullopt;
    translator.translate(button(272, true, 20000), *state);
    QCOMPARE(rects.reads, 2);
    QCOMPARE(translator.rect().left, -1280);
    QCOMPARE(translator.rect().right, 1919);
    QCOMPARE(mouse(translator.translate(motion(-90000, 90000), *state)).x, std::int16_t(-1280));
}

QTEST_GUILESS_MAIN(TestRecordTranslator)
#include "tst_recordtranslator.moc"
