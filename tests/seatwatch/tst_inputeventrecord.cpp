#include "inputeventrecord.h"

#include <QDir>
#include <QTest>

using namespace InputEventRecord;

// The layout is fixed at compile time as well: a change of an offset or of
// the byte order breaks the build before it breaks a reader.
namespace {
constexpr KeyEvent sampleKey()
{
    KeyEvent e;
    e.type = KeyPressed;
    e.time = 0x0102030405060708ull;
    e.mask = 0x1122;
    e.reserved = 1;
    e.keycode = 0x3344;
    e.rawcode = 0x5566;
    e.keychar = 0x7788;
    return e;
}
constexpr Body sampleKeyBody = encode(sampleKey());
static_assert(RecordSize == 44 && BodySize == 40 && TagSize == 4, "record sizes");
static_assert(sampleKeyBody[0] == 4 && sampleKeyBody[3] == 0, "type is little-endian at 0");
static_assert(sampleKeyBody[8] == 0x08 && sampleKeyBody[15] == 0x01, "time is little-endian at 8");
static_assert(sampleKeyBody[16] == 0x22 && sampleKeyBody[17] == 0x11, "mask at 16");
static_assert(sampleKeyBody[18] == 1 && sampleKeyBody[19] == 0, "reserved at 18");
static_assert(sampleKeyBody[20] == 0x44 && sampleKeyBody[22] == 0x66 && sampleKeyBody[24] == 0x88,
              "keycode, rawcode, keychar at 20, 22, 24");
static_assert(frame(KeyboardTag, sampleKeyBody)[2] == 0x04
                  && frame(KeyboardTag, sampleKeyBody)[3] == 0xDB,
              "tag 1243 is big-endian");
static_assert(decodeKey(sampleKeyBody).keychar == 0x7788, "decode mirrors encode");
} // namespace

class TestInputEventRecord : public QObject
{
    Q_OBJECT

private slots:
    void fieldOffsets_data();
    void fieldOffsets();
    void signedFieldsRoundTrip();
    void unusedBytesStayZero();
    void tagIsBigEndian_data();
    void tagIsBigEndian();
    void unframeNeedsWholeRecord();
    void plausibleRectangles_data();
    void plausibleRectangles();
    void keyDependsOnUserOnly();
};

static QByteArray bytes(const Body &body, std::size_t offset, std::size_t width)
{
    return QByteArray(reinterpret_cast<const char *>(body.data()) + offset, int(width));
}

void TestInputEventRecord::fieldOffsets_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("expected");

    MouseEvent m;
    m.type = MousePressed;
    m.time = 0xA1B2C3D4E5F60718ull;
    m.mask = 0x0102;
    m.reserved = 0x0304;
    m.button = 0x0506;
    m.clicks = 0x0708;
    m.x = 0x090A;
    m.y = 0x0B0C;
    const Body mb = encode(m);
    const auto mouse = QByteArray(reinterpret_cast<const char *>(mb.data()), int(BodySize));

    WheelEvent w;
    w.type = MouseWheel;
    w.clicks = 0x1112;
    w.x = 0x1314;
    w.y = 0x1516;
    w.scrollType = 0x17;
    w.amount = 0x1819;
    w.rotation = 0x1A1B;
    w.direction = 0x1C;
    const Body wb = encode(w);
    const auto wheel = QByteArray(reinterpret_cast<const char *>(wb.data()), int(BodySize));

    const Body kb = encode(sampleKey());
    const auto key = QByteArray(reinterpret_cast<const char *>(kb.data()), int(BodySize));

    QTest::newRow("key type") << key << 0 << QByteArray("\x04\0\0\0", 4);
    QTest::newRow("key time") << key << 8 << QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01");
    QTest::newRow("key mask") << key << 16 << QByteArray("\x22\x11");
    QTest::newRow("key reserved") << key << 18 << QByteArray("\x01\0", 2);
    QTest::newRow("keycode") << key << 20 << QByteArray("\x44\x33");
    QTest::newRow("rawcode") << key << 22 << QByteArray("\x66\x55");
    QTest::newRow("keychar") << key << 24 << QByteArray("\x88\x77");
    QTest::newRow("mouse type") << mouse << 0 << QByteArray("\x07\0\0\0", 4);
    QTest::newRow("mouse time") << mouse << 8 << QByteArray("\x18\x07\xF6\xE5\xD4\xC3\xB2\xA1");
    QTest::newRow("mouse mask") << mouse << 16 << QByteArray("\x02\x01");
    QTest::newRow("mouse reserved") << mouse << 18 << QByteArray("\x04\x03");
    QTest::newRow("button") << mouse << 20 << QByteArray("\x06\x05");
    QTest::newRow("clicks") << mouse << 22 << QByteArray("\x08\x07");
    QTest::newRow("x") << mouse << 24 << QByteArray("\x0A\x09");
    QTest::newRow("y") << mouse << 26 << QByteArray("\x0C\x0B");
    QTest::newRow("wheel clicks") << wheel << 20 << QByteArray("\x12\x11");
    QTest::newRow("wheel x") << wheel << 22 << QByteArray("\x14\x13");
    QTest::newRow("wheel y") << wheel << 24 << QByteArray("\x16\x15");
    QTest::newRow("wheel scroll type") << wheel << 26 << QByteArray("\x17\0", 2);
    QTest::newRow("wheel amount") << wheel << 28 << QByteArray("\x19\x18");
    QTest::newRow("wheel rotation") << wheel << 30 << QByteArray("\x1B\x1A");
    QTest::newRow("wheel direction") << wheel << 32 << QByteArray("\x1C\0", 2);
}

void TestInputEventRecord::fieldOffsets()
{
    QFETCH(QByteArray, body);
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);
    QCOMPARE(body.mid(offset, expected.size()).toHex(' '), expected.toHex(' '));
}

void TestInputEventRecord::signedFieldsRoundTrip()
{
    MouseEvent m;
    m.type = MouseMoved;
    m.x = -1;
    m.y = -32768;
    const Body mb = encode(m);
    QCOMPARE(bytes(mb, Offset::X, 2), QByteArray("\xFF\xFF"));
    QCOMPARE(bytes(mb, Offset::Y, 2), QByteArray("\x00\x80", 2));
    const MouseEvent back = decodeMouse(mb);
    QCOMPARE(back.x, std::int16_t(-1));
    QCOMPARE(back.y, std::int16_t(-32768));
    QCOMPARE(back.type, std::int32_t(MouseMoved));

    WheelEvent w;
    w.rotation = -3;
    w.amount = 3;
    w.scrollType = Scroll::Block;
    const WheelEvent wb = decodeWheel(encode(w));
    QCOMPARE(wb.rotation, std::int16_t(-3));
    QCOMPARE(wb.amount, std::uint16_t(3));
    QCOMPARE(wb.scrollType, Scroll::Block);

    Header negative;
    negative.type = -2;
    Body hb {};
    writeHeader(hb, negative);
    QCOMPARE(readHeader(hb).type, -2);
}

void TestInputEventRecord::unusedBytesStayZero()
{
    KeyEvent k = sampleKey();
    k.type = KeyReleased;
    const Body kb = encode(k);
    QCOMPARE(bytes(kb, 4, 4), QByteArray(4, '\0'));
    QCOMPARE(bytes(kb, 26, 14), QByteArray(14, '\0'));

    MouseEvent m;
    m.button = Button::Extra;
    m.x = m.y = -5;
    const Body mb = encode(m);
    QCOMPARE(bytes(mb, 28, 12), QByteArray(12, '\0'));
    QCOMPARE(bytes(mb, 4, 4), QByteArray(4, '\0'));
}

void TestInputEventRecord::tagIsBigEndian_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("keyboard") << int(KeyboardTag) << QByteArray("\x00\x00\x04\xDB", 4);
    QTest::newRow("mouse") << int(MouseTag) << QByteArray("\x00\x00\x1C\x09", 4);
    QTest::newRow("negative") << -2 << QByteArray("\xFF\xFF\xFF\xFE");
}

void TestInputEventRecord::tagIsBigEndian()
{
    QFETCH(int, tag);
    QFETCH(QByteArray, expected);
    const Body body = encode(sampleKey());
    const Record record = frame(tag, body);
    const QByteArray raw(reinterpret_cast<const char *>(record.data()), int(RecordSize));
    QCOMPARE(raw.left(4).toHex(), expected.toHex());
    QCOMPARE(raw.mid(4), QByteArray(reinterpret_cast<const char *>(body.data()), int(BodySize)));
    QCOMPARE(readTag(record.data()), tag);
}

void TestInputEventRecord::unframeNeedsWholeRecord()
{
    const Body body = encode(sampleKey());
    const Record record = frame(MouseTag, body);
    std::int32_t tag = 0;
    Body out {};
    QVERIFY(!unframe(record.data(), RecordSize - 1, tag, out));
    QVERIFY(!unframe(nullptr, RecordSize, tag, out));
    QCOMPARE(tag, 0);
    QVERIFY(unframe(record.data(), RecordSize, tag, out));
    QCOMPARE(tag, MouseTag);
    QVERIFY(out == body);
}

void TestInputEventRecord::plausibleRectangles_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<bool>("plausible");
    QTest::newRow("initial") << 0 << 0 << 1919 << 1079 << true;
    QTest::newRow("screen left of primary") << -1280 << -200 << 1919 << 1079 << true;
    QTest::newRow("single pixel") << 5 << 5 << 5 << 5 << true;
    QTest::newRow("16-bit edges") << -32768 << -32768 << 32767 << 32767 << true;
    QTest::newRow("left beyond right") << 100 << 0 << 99 << 1079 << false;
    QTest::newRow("top beyond bottom") << 0 << 500 << 1919 << 499 << false;
    QTest::newRow("huge right") << 0 << 0 << 32768 << 1079 << false;
    QTest::newRow("huge negative top") << 0 << -32769 << 1919 << 1079 << false;
    QTest::newRow("all ones") << -1 << -1 << -1 << -1 << true;
    QTest::newRow("garbage") << 0x7fffffff << 0 << -0x7fffffff << 1 << false;
}

void TestInputEventRecord::plausibleRectangles()
{
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, right);
    QFETCH(int, bottom);
    QFETCH(bool, plausible);
    QCOMPARE(isPlausible(DisplayRect {left, top, right, bottom}), plausible);
}

void TestInputEventRecord::keyDependsOnUserOnly()
{
    QCOMPARE(QString::fromStdString(virtualDisplayKey(1000)),
             QStringLiteral("/run/user/1000/tavo-virtualDisplay"));
    QVERIFY(virtualDisplayKey(1000) != virtualDisplayKey(1001));
    const QString before = QDir::currentPath();
    const std::string key = virtualDisplayKey(0);
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    QCOMPARE(virtualDisplayKey(0), key);
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(QString::fromStdString(virtualDisplayKeyIn("/tmp/x")),
             QStringLiteral("/tmp/x/tavo-virtualDisplay"));
}

QTEST_GUILESS_MAIN(TestInputEventRecord)
#include "tst_inputeventrecord.moc"
