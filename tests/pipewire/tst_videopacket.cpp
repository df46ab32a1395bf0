#include "video/videopacket.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using V = VideoCaps;

// A frame whose byte i holds i modulo 251, so misplaced bytes show.
VideoPacket patterned(V::PixelFormat format, int width, int height, int align = 1)
{
    VideoPacket frame(VideoCaps(format, width, height, FracFps(30, 1), align));
    for (int i = 0; i < frame.buffer().size(); ++i)
        frame.buffer()[i] = char(i % 251);
    frame.setPts(90);
    frame.setTimeBase(FracFps(1, 90000));
    frame.setId(3);
    frame.setIndex(0);
    return frame;
}

QByteArray lineBytes(const VideoPacket &frame, int plane, int y, int length)
{
    return QByteArray(reinterpret_cast<const char *>(frame.constLine(plane, y)), length);
}

void compareMetadata(const VideoPacket &a, const VideoPacket &b)
{
    QCOMPARE(a.pts(), b.pts());
    QCOMPARE(a.timeBase(), b.timeBase());
    QCOMPARE(a.id(), b.id());
    QCOMPARE(a.index(), b.index());
}

} // namespace

class TestVideoPacket : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAndTruth();
    void settersSignalOnlyOnChange();
    void copiesShareUntilWritten();
    void lineAccess();
    void packetRoundTrip();
    void toImage_data();
    void toImage();
    void toImageRefusesShortBuffers();
    void fromImage_data();
    void fromImage();
    void rgb888KeepsColours();
    void scaled();
    void realign_data();
    void realign();
    void debugForm();
};

void TestVideoPacket::defaultsAndTruth()
{
    const VideoPacket empty;
    QVERIFY(!empty);
    QCOMPARE(empty.id(), qint64(-1));
    QCOMPARE(empty.index(), -1);
    QCOMPARE(empty.caps().format(), V::Format_none);
    const VideoPacket frame(VideoCaps(V::Format_yuv420p, 16, 8, FracFps(30, 1)));
    QVERIFY(bool(frame));
    QCOMPARE(size_t(frame.buffer().size()), frame.caps().pictureSize());
    QVERIFY(!frame.parent());

    // A picture too large for one byte array leaves the frame empty.
    const VideoPacket huge(VideoCaps(V::Format_0rgb, 100000, 100000, FracFps(30, 1)));
    QVERIFY(!huge);
    QVERIFY(huge.buffer().isEmpty());
}

void TestVideoPacket::settersSignalOnlyOnChange()
{
    VideoPacket frame;
    QSignalSpy caps(&frame, &VideoPacket::capsChanged), buffer(&frame, &VideoPacket::bufferChanged),
        index(&frame, &VideoPacket::indexChanged), timeBase(&frame, &VideoPacket::timeBaseChanged);
    frame.resetIndex();
    frame.resetCaps();
    frame.resetTimeBase();
    QCOMPARE(index.count() + caps.count() + timeBase.count(), 0);
    frame.setBuffer("abc");
    frame.setBuffer(QByteArray("abc"));
    QCOMPARE(buffer.count(), 1);
    frame.setCaps(VideoCaps(V::Format_rgb24, 1, 1, FracFps(30, 1)));
    frame.setCaps(VideoCaps(V::Format_rgb24, 1, 1, FracFps(60, 2)));
    QCOMPARE(caps.count(), 1);
    QCOMPARE(caps.at(0).at(0).value<VideoCaps>().format(), V::Format_rgb24);
    frame.setTimeBase(FracFps(1, 30));
    frame.setTimeBase(FracFps(2, 60));
    QCOMPARE(timeBase.count(), 1);
    frame.setProperty("index", 4);
    QCOMPARE(frame.index(), 4);
    QCOMPARE(index.count(), 1);
}

void TestVideoPacket::copiesShareUntilWritten()
{
    QObject owner;
    VideoPacket source(&owner);
    source = patterned(V::Format_0rgb, 4, 2);
    const VideoPacket copy(source);
    QVERIFY(!copy.parent());
    QCOMPARE(copy.buffer().constData(), source.buffer().constData());
    QCOMPARE(copy.caps(), source.caps());
    compareMetadata(copy, source);

    VideoPacket writer(copy);
    writer.line(0, 1)[0] = 'X';
    QCOMPARE(copy.constLine(0, 1)[0], quint8(16));
    QCOMPARE(source.buffer().constData(), copy.buffer().constData());
    QVERIFY(writer.buffer().constData() != copy.buffer().constData());

    VideoPacket other = patterned(V::Format_rgb24, 2, 2);
    other.setPts(7);
    VideoPacket target;
    QSignalSpy spy(&target, &VideoPacket::ptsChanged);
    target = other;
    target.copyMetadata(source);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(target.pts(), qint64(90));
    QCOMPARE(target.caps().format(), V::Format_rgb24);
}

void TestVideoPacket::lineAccess()
{
    VideoPacket frame = patterned(V::Format_nv12, 7, 5);
    QCOMPARE(frame.constLine(0, 4) - frame.constLine(0, 0), 28);
    QCOMPARE(size_t(frame.constLine(1, 4) - frame.constLine(0, 0)), frame.caps().lineOffset(1, 4));
    QCOMPARE(frame.constLine(1, 5), frame.constLine(1, 4));
    QVERIFY(!frame.constLine(2, 0));
    QVERIFY(!frame.constLine(-1, 0));
    QVERIFY(!frame.constLine(0, -1));
    QVERIFY(!frame.line(0, 1000));
    frame.buffer().truncate(10);
    QVERIFY(frame.constLine(0, 1));
    QVERIFY(!frame.constLine(0, 2));
}

void TestVideoPacket::packetRoundTrip()
{
    VideoPacket frame = patterned(V::Format_yuv420p, 4, 4);
    const Packet packet = frame;
    QCOMPARE(packet.caps().mimeType(), QStringLiteral("video/x-raw"));
    QCOMPARE(packet.caps().property("width").toInt(), 4);
    QCOMPARE(packet.buffer(), frame.buffer());
    QCOMPARE(packet.id(), qint64(3));
    const VideoPacket back(packet);
    QCOMPARE(back.caps(), frame.caps());
    QCOMPARE(back.buffer().constData(), frame.buffer().constData());
    compareMetadata(back, frame);

    VideoPacket assigned = patterned(V::Format_rgb24, 1, 1);
    assigned = Packet(Caps(QStringLiteral("audio/x-raw")));
    QCOMPARE(assigned.caps().format(), V::Format_none);
    QVERIFY(!assigned);
}

void TestVideoPacket::toImage_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("imageFormat");
    QTest::newRow("0rgb") << int(V::Format_0rgb) << QSize(4, 2) << 1 << int(QImage::Format_RGB32);
    QTest::newRow("argb padded") << int(V::Format_argb) << QSize(3, 3) << 64
                                 << int(QImage::Format_ARGB32);
    QTest::newRow("rgb565le odd width")
        << int(V::Format_rgb565le) << QSize(3, 2) << 1 << int(QImage::Format_RGB16);
    QTest::newRow("gray odd width")
        << int(V::Format_gray) << QSize(5, 3) << 1 << int(QImage::Format_Grayscale8);
    QTest::newRow("rgb444le") << int(V::Format_rgb444le) << QSize(2, 2) << 1
                              << int(QImage::Format_RGB444);
    QTest::newRow("bgr24") << int(V::Format_bgr24) << QSize(4, 2) << 1
                           << int(QImage::Format_Invalid);
    QTest::newRow("nv12") << int(V::Format_nv12) << QSize(4, 2) << 1 << int(QImage::Format_Invalid);
}

// Each image line holds the frame's line, whatever the two strides are.
void TestVideoPacket::toImage()
{
    QFETCH(int, format);
    QFETCH(QSize, size);
    QFETCH(int, align);
    QFETCH(int, imageFormat);
    const VideoPacket frame = patterned(V::PixelFormat(format), size.width(), size.height(), align);
    const QImage image = frame.toImage();
    if (imageFormat == QImage::Format_Invalid) {
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(int(image.format()), imageFormat);
    QCOMPARE(image.size(), size);
    const int length = image.width() * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(image.constScanLine(y)), length),
                 lineBytes(frame, 0, y, length));
    if (format == V::Format_gray)
        QCOMPARE(image.colorTable().value(200), qRgb(200, 200, 200));
    if (format == V::Format_0rgb)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(image.constBits()), 32),
                 frame.buffer().left(32));
}

void TestVideoPacket::toImageRefusesShortBuffers()
{
    VideoPacket frame = patterned(V::Format_0rgb, 4, 2);
    frame.buffer().chop(1);
    QVERIFY(frame.toImage().isNull());
    QCOMPARE(frame.scaled(2, 1).caps().format(), V::Format_none);
    // Without an image the QImage route hands the frame back unchanged.
    QCOMPARE(frame.convert(V::Format_rgb565le).buffer(), frame.buffer());
    VideoPacket rgb = patterned(V::Format_bgr24, 4, 2);
    rgb.buffer().chop(1);
    QVERIFY(!rgb.convert(V::Format_0rgb));
    QVERIFY(!rgb.realign(4).buffer().contains('\x01'));
}

void TestVideoPacket::fromImage_data()
{
    QTest::addColumn<int>("imageFormat");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("bytes");
    QTest::newRow("argb") << int(QImage::Format_ARGB32) << QSize(3, 3) << int(V::Format_argb) << 36;
    QTest::newRow("rgb16 odd width")
        << int(QImage::Format_RGB16) << QSize(3, 3) << int(V::Format_rgb565le) << 18;
    QTest::newRow("gray 7x5") << int(QImage::Format_Grayscale8) << QSize(7, 5)
                              << int(V::Format_gray) << 35;
    QTest::newRow("indexed") << int(QImage::Format_Indexed8) << QSize(3, 3) << int(V::Format_none)
                             << 0;
    QTest::newRow("premultiplied")
        << int(QImage::Format_ARGB32_Premultiplied) << QSize(3, 3) << int(V::Format_none) << 0;
}

void TestVideoPacket::fromImage()
{
    QFETCH(int, imageFormat);
    QFETCH(QSize, size);
    QFETCH(int, format);
    QFETCH(int, bytes);
    QImage image(size, QImage::Format(imageFormat));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.bytesPerLine(); ++x)
            image.scanLine(y)[x] = uchar(y * 16 + x);
    const VideoPacket defaults = patterned(V::Format_rgb24, 1, 1);
    const VideoPacket frame = VideoPacket::fromImage(image, defaults);
    QCOMPARE(int(frame.caps().format()), format);
    QCOMPARE(frame.buffer().size(), bytes);
    if (!bytes) {
        QCOMPARE(frame.id(), qint64(-1));
        return;
    }
    QCOMPARE(frame.caps().size(), size);
    QCOMPARE(frame.caps().align(), 1);
    QCOMPARE(frame.caps().fps(), FracFps(30, 1));
    compareMetadata(frame, defaults);
    const int length = size.width() * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y)
        QCOMPARE(lineBytes(frame, 0, y, length),
                 QByteArray(reinterpret_cast<const char *>(image.constScanLine(y)), length));
    QVERIFY(VideoPacket::fromImage(QImage(), defaults).caps().format() == V::Format_none);
}

// QImage keeps RGB888 as R, G, B; a Format_rgb24 frame as B, G, R.
void TestVideoPacket::rgb888KeepsColours()
{
    QImage image(3, 1, QImage::Format_RGB888);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(2, 0, qRgb(0, 0, 255));
    const VideoPacket frame = VideoPacket::fromImage(image, VideoPacket());
    QCOMPARE(frame.caps().format(), V::Format_rgb24);
    QCOMPARE(frame.buffer(), QByteArray("\x00\x00\xff\x00\xff\x00\xff\x00\x00", 9));
    const QImage back = frame.toImage();
    QCOMPARE(back.format(), QImage::Format_RGB888);
    QCOMPARE(back.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(back.pixel(2, 0), qRgb(0, 0, 255));
    QCOMPARE(frame.convert(V::Format_0rgb).toImage().pixel(0, 0), qRgb(255, 0, 0));
}

void TestVideoPacket::scaled()
{
    const VideoPacket frame = patterned(V::Format_0rgb, 4, 2);
    const VideoPacket half = frame.scaled(2, 1);
    QCOMPARE(half.caps().format(), V::Format_0rgb);
    QCOMPARE(half.caps().size(), QSize(2, 1));
    QCOMPARE(half.caps().fps(), FracFps(30, 1));
    compareMetadata(half, frame);
    QCOMPARE(half.buffer().left(4), frame.buffer().left(4));
    const VideoPacket none = patterned(V::Format_nv12, 4, 2).scaled(2, 1);
    QCOMPARE(none.caps().format(), V::Format_none);
    QVERIFY(!none);
}

void TestVideoPacket::realign_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("rgb24 3 wide to 4") << int(V::Format_rgb24) << QSize(3, 2) << 1 << 4;
    QTest::newRow("rgb24 back to 1") << int(V::Format_rgb24) << QSize(3, 2) << 4 << 1;
    QTest::newRow("nv12 7x5 to 8") << int(V::Format_nv12) << QSize(7, 5) << 1 << 8;
    QTest::newRow("nv12 7x5 from 8") << int(V::Format_nv12) << QSize(7, 5) << 8 << 1;
    QTest::newRow("yuv420p 7x5 to 32") << int(V::Format_yuv420p) << QSize(7, 5) << 1 << 32;
    QTest::newRow("yuv410p 5x7 to 16") << int(V::Format_yuv410p) << QSize(5, 7) << 1 << 16;
    QTest::newRow("1x1 yuv420p") << int(V::Format_yuv420p) << QSize(1, 1) << 1 << 4;
}

// Every line keeps the bytes both alignments hold; the rest is zero.
void TestVideoPacket::realign()
{
    QFETCH(int, format);
    QFETCH(QSize, size);
    QFETCH(int, from);
    QFETCH(int, to);
    const VideoPacket frame = patterned(V::PixelFormat(format), size.width(), size.height(), from);
    QVERIFY(frame.realign(from).buffer().constData() == frame.buffer().constData());
    const VideoPacket moved = frame.realign(to);
    QCOMPARE(moved.caps().align(), to);
    QCOMPARE(size_t(moved.buffer().size()), moved.caps().pictureSize());
    compareMetadata(moved, frame);
    const VideoCaps &a = frame.caps(), &b = moved.caps();
    for (int plane = 0; plane < a.planes(); ++plane) {
        const size_t common = std::min(a.bytesPerLine(plane), b.bytesPerLine(plane));
        for (int y = 0; y < size.height(); ++y) {
            const size_t endA = a.planeOffset(plane) + a.planeSize(plane);
            const size_t endB = b.planeOffset(plane) + b.planeSize(plane);
            const size_t length = std::min({common, endA - std::min(endA, a.lineOffset(plane, y)),
                                            endB - std::min(endB, b.lineOffset(plane, y))});
            QCOMPARE(lineBytes(moved, plane, y, int(length)),
                     lineBytes(frame, plane, y, int(length)));
        }
    }
    if (format == V::Format_rgb24 && to == 4) {
        QCOMPARE(b.bytesPerLine(0), size_t(12));
        QCOMPARE(moved.buffer().mid(9, 3), QByteArray(3, '\0'));
    }
}

void TestVideoPacket::debugForm()
{
    QString text;
    QDebug(&text) << patterned(V::Format_rgb24, 2, 1);
    QCOMPARE(text,
             QStringLiteral("VideoPacket(caps=VideoCaps(format=rgb24 ,width= 2 ,height= 1 "
                            ",fps= 30 ,align= 1 ) ,bufferSize= 6 ,id= 3 ,pts= 90 ( 0.001 ) "
                            ",timeBase= 1.11111e-05 ,index= 0 )  "));
}

QTEST_GUILESS_MAIN(TestVideoPacket)
#include "tst_videopacket.moc"
