#include "media/packet.h"

#include <QSignalSpy>
#include <QTest>

namespace {

Packet timedPacket()
{
    Packet packet(Caps(QStringLiteral("video/x-raw")));
    packet.setBuffer("frame");
    packet.setPts(90);
    packet.setTimeBase(FracFps(1, 90000));
    packet.setId(3);
    packet.setIndex(0);
    return packet;
}

} // namespace

class TestPacket : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAndTruth();
    void settersSignalOnlyOnChange_data();
    void settersSignalOnlyOnChange();
    void copyMetadata();
    void copiesShareBytes();
    void debugForm();
};

void TestPacket::defaultsAndTruth()
{
    Packet packet;
    QVERIFY(!packet);
    QCOMPARE(packet.id(), qint64(-1));
    QCOMPARE(packet.index(), -1);
    QCOMPARE(packet.pts(), qint64(0));
    QVERIFY(!packet.timeBase().isValid());
    packet.setCaps(Caps(QStringLiteral("video/x-raw")));
    QVERIFY(!packet);
    packet.setBuffer("x");
    QVERIFY(bool(packet));

    // The non-const accessors change fields in place without signals.
    QSignalSpy spy(&packet, &Packet::ptsChanged);
    packet.pts() = 7;
    packet.caps().setProperty("width", 4);
    QCOMPARE(static_cast<const Packet &>(packet).pts(), qint64(7));
    QCOMPARE(packet.caps().property("width").toInt(), 4);
    QCOMPARE(spy.count(), 0);
}

void TestPacket::settersSignalOnlyOnChange_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("caps") << "caps";
    QTest::newRow("buffer") << "buffer";
    QTest::newRow("id") << "id";
    QTest::newRow("pts") << "pts";
    QTest::newRow("timeBase") << "timeBase";
    QTest::newRow("index") << "index";
}

// Each setter signals once for a new value and stays quiet for an equal one;
// each reset returns to the default and is quiet when already there.
void TestPacket::settersSignalOnlyOnChange()
{
    QFETCH(QString, field);
    Packet packet;
    QSignalSpy caps(&packet, &Packet::capsChanged), buffer(&packet, &Packet::bufferChanged),
        id(&packet, &Packet::idChanged), pts(&packet, &Packet::ptsChanged),
        timeBase(&packet, &Packet::timeBaseChanged), index(&packet, &Packet::indexChanged);
    QSignalSpy *spy = nullptr;
    std::function<void(int)> set;
    std::function<void()> reset;
    if (field == "caps") {
        spy = &caps;
        set = [&](int) {
            packet.setCaps(Caps(QStringLiteral("video/x-raw")));
        };
        reset = [&] {
            packet.resetCaps();
        };
    } else if (field == "buffer") {
        spy = &buffer;
        set = [&](int) {
            packet.setBuffer(QByteArray("abc"));
        };
        reset = [&] {
            packet.resetBuffer();
        };
    } else if (field == "id") {
        spy = &id;
        set = [&](int) {
            packet.setId(5);
        };
        reset = [&] {
            packet.resetId();
        };
    } else if (field == "pts") {
        spy = &pts;
        set = [&](int) {
            packet.setPts(5);
        };
        reset = [&] {
            packet.resetPts();
        };
    } else if (field == "timeBase") {
        spy = &timeBase;
        set = [&](int round) {
            packet.setTimeBase(round ? FracFps(2, 60) : FracFps(1, 30));
        };
        reset = [&] {
            packet.resetTimeBase();
        };
    } else {
        spy = &index;
        set = [&](int) {
            packet.setIndex(5);
        };
        reset = [&] {
            packet.resetIndex();
        };
    }
    reset();
    QCOMPARE(spy->count(), 0);
    set(0);
    set(1);
    QCOMPARE(spy->count(), 1);
    reset();
    reset();
    QCOMPARE(spy->count(), 2);
    QCOMPARE(caps.count() + buffer.count() + id.count() + pts.count() + timeBase.count()
                 + index.count(),
             2);
}

void TestPacket::copyMetadata()
{
    const Packet source = timedPacket();
    Packet target(Caps(QStringLiteral("audio/x-raw")));
    target.setBuffer("other");
    QSignalSpy pts(&target, &Packet::ptsChanged), id(&target, &Packet::idChanged);
    target.copyMetadata(source);
    QCOMPARE(target.pts(), qint64(90));
    QCOMPARE(target.timeBase(), FracFps(1, 90000));
    QCOMPARE(target.id(), qint64(3));
    QCOMPARE(target.index(), 0);
    QCOMPARE(target.caps().mimeType(), QStringLiteral("audio/x-raw"));
    QCOMPARE(target.buffer(), QByteArray("other"));
    QCOMPARE(pts.count() + id.count(), 0);
}

void TestPacket::copiesShareBytes()
{
    QObject owner;
    Packet source(&owner);
    source = timedPacket();
    Packet copy(source);
    QVERIFY(!copy.parent());
    QCOMPARE(copy.buffer().constData(), source.buffer().constData());
    QCOMPARE(copy.caps(), source.caps());
    QCOMPARE(copy.id(), qint64(3));
    copy.setBuffer("changed");
    QCOMPARE(source.buffer(), QByteArray("frame"));

    Packet assigned;
    QSignalSpy spy(&assigned, &Packet::bufferChanged);
    assigned = source;
    QCOMPARE(spy.count(), 0);
    QCOMPARE(assigned.buffer(), QByteArray("frame"));
    QCOMPARE(assigned.timeBase(), FracFps(1, 90000));
}

void TestPacket::debugForm()
{
    QString text;
    QDebug(&text) << timedPacket();
    QCOMPARE(text,
             QStringLiteral("Packet(caps=Caps(mimeType=\"video/x-raw\") ,bufferSize= 5 ,id= 3 "
                            ",pts= 90 ( 0.001 ) ,timeBase= 1.11111e-05 ,index= 0 )  "));
    text.clear();
    QDebug(&text) << Packet();
    QVERIFY(text.contains(QStringLiteral(",pts= 0 ( nan ) ,timeBase= nan ,")));
}

QTEST_GUILESS_MAIN(TestPacket)
#include "tst_packet.moc"
