#include "media/videocaps.h"

#include <QDataStream>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

namespace {

using Sizes = QList<qulonglong>;

VideoCaps rgb24Caps()
{
    return VideoCaps(VideoCaps::Format_rgb24, 1920, 1080, FracFps(30, 1), 1);
}

QStringList recordSignals(VideoCaps &caps, const std::function<void()> &change)
{
    QStringList log;
    QObject context;
    QObject::connect(&caps, &VideoCaps::formatChanged, &context, [&] { log << "format"; });
    QObject::connect(&caps, &VideoCaps::sizeChanged, &context, [&] { log << "size"; });
    QObject::connect(&caps, &VideoCaps::widthChanged, &context, [&] { log << "width"; });
    QObject::connect(&caps, &VideoCaps::heightChanged, &context, [&] { log << "height"; });
    QObject::connect(&caps, &VideoCaps::fpsChanged, &context, [&] { log << "fps"; });
    QObject::connect(&caps, &VideoCaps::alignChanged, &context, [&] { log << "align"; });
    change();
    return log;
}

QByteArray written(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    write(out);
    return bytes;
}

} // namespace

class TestVideoCaps : public QObject
{
    Q_OBJECT

private slots:
    void layouts_data();
    void layouts();
    void lineOffsets();
    void defaultsAndTruth();
    void setterSignals_data();
    void setterSignals();
    void resets();
    void formatNames();
    void fourCCText_data();
    void fourCCText();
    void nearest_data();
    void nearest();
    void capsRoundTrip();
    void mapRoundTrip();
    void assignments();
    void equality();
    void streamRoundTrip();
    void corruptStreams_data();
    void corruptStreams();
    void debugForms();
    void metaObject();
};

void TestVideoCaps::layouts_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("align");
    QTest::addColumn<Sizes>("strides");
    QTest::addColumn<Sizes>("offsets");
    QTest::addColumn<Sizes>("planeSizes");
    QTest::addColumn<qulonglong>("pictureSize");
    QTest::newRow("yuv420p") << "yuv420p" << QSize(1920, 1080) << 1 << Sizes {1920, 960, 960}
                             << Sizes {0, 2073600, 2592000} << Sizes {2073600, 518400, 518400}
                             << 3110400ull;
    QTest::newRow("rgb24 align 4") << "rgb24" << QSize(1366, 768) << 4 << Sizes {4100} << Sizes {0}
                                   << Sizes {3148800} << 3148800ull;
    QTest::newRow("nv12 odd height")
        << "nv12" << QSize(1920, 1081) << 1 << Sizes {1920, 1920} << Sizes {0, 2075520}
        << Sizes {2075520, 1037760} << 3113280ull;
    QTest::newRow("0rgb") << "0rgb" << QSize(1920, 1080) << 1 << Sizes {7680} << Sizes {0}
                          << Sizes {8294400} << 8294400ull;
    QTest::newRow("nv12 7x5") << "nv12" << QSize(7, 5) << 1 << Sizes {7, 7} << Sizes {0, 35}
                              << Sizes {35, 17} << 52ull;
    QTest::newRow("yuv410p") << "yuv410p" << QSize(16, 16) << 1 << Sizes {16, 4, 4}
                             << Sizes {0, 256, 272} << Sizes {256, 16, 16} << 288ull;
    QTest::newRow("yuva420p align 32")
        << "yuva420p" << QSize(33, 3) << 32 << Sizes {64, 32, 32, 64} << Sizes {0, 192, 240, 288}
        << Sizes {192, 48, 48, 192} << 480ull;
    QTest::newRow("rgb24 0x0") << "rgb24" << QSize(0, 0) << 1 << Sizes {} << Sizes {} << Sizes {}
                               << 0ull;
    QTest::newRow("align 0") << "rgb24" << QSize(8, 8) << 0 << Sizes {} << Sizes {} << Sizes {}
                             << 0ull;
    QTest::newRow("negative align")
        << "rgb24" << QSize(8, 8) << -4 << Sizes {} << Sizes {} << Sizes {} << 0ull;
    QTest::newRow("invalid size") << "yuv420p" << QSize() << 1 << Sizes {} << Sizes {} << Sizes {}
                                  << 0ull;
    QTest::newRow("negative height")
        << "0rgb" << QSize(1920, -1080) << 1 << Sizes {} << Sizes {} << Sizes {} << 0ull;
    QTest::newRow("none") << "none" << QSize(8, 8) << 1 << Sizes {} << Sizes {} << Sizes {} << 0ull;
    QTest::newRow("pal8") << "pal8" << QSize(8, 8) << 1 << Sizes {} << Sizes {} << Sizes {} << 0ull;
}

void TestVideoCaps::layouts()
{
    QFETCH(QString, format);
    QFETCH(QSize, size);
    QFETCH(int, align);
    QFETCH(Sizes, strides);
    QFETCH(Sizes, offsets);
    QFETCH(Sizes, planeSizes);
    QFETCH(qulonglong, pictureSize);
    std::unique_ptr<VideoCaps> caps(VideoCaps::create(format, size, FracFps(30, 1), align));
    QCOMPARE(caps->planes(), strides.size());
    Sizes gotStrides, gotOffsets, gotSizes;
    for (int plane = 0; plane < caps->planes(); ++plane) {
        gotStrides << caps->bytesPerLine(plane);
        gotOffsets << caps->planeOffset(plane);
        gotSizes << caps->planeSize(plane);
    }
    QCOMPARE(gotStrides, strides);
    QCOMPARE(gotOffsets, offsets);
    QCOMPARE(gotSizes, planeSizes);
    QCOMPARE(qulonglong(caps->pictureSize()), pictureSize);
    QCOMPARE(bool(*caps), pictureSize != 0);
    QCOMPARE(caps->property("pictureSize").toULongLong(), pictureSize);
    QCOMPARE(caps->bytesPerLine(-1), size_t(0));
    QCOMPARE(caps->bytesPerLine(caps->planes()), size_t(0));
    QCOMPARE(caps->planeSize(caps->planes()), size_t(0));
}

void TestVideoCaps::lineOffsets()
{
    const VideoCaps nv12(VideoCaps::Format_nv12, 7, 5, FracFps(), 1);
    QCOMPARE(nv12.lineOffset(0, 4), size_t(28));
    QCOMPARE(nv12.lineOffset(1, 4), nv12.planeOffset(1) + 2 * 7);
    QCOMPARE(nv12.lineOffset(1, 5), nv12.lineOffset(1, 4));
    const VideoCaps yuv410p(VideoCaps::Format_yuv410p, 16, 16, FracFps(), 1);
    QCOMPARE(yuv410p.lineOffset(1, 15), size_t(256 + 3 * 4));
    QCOMPARE(yuv410p.lineOffset(2, 15), size_t(272 + 3 * 4));
    QCOMPARE(yuv410p.lineOffset(2, 3), size_t(272));
}

void TestVideoCaps::defaultsAndTruth()
{
    const VideoCaps caps;
    QCOMPARE(caps.format(), VideoCaps::Format_none);
    QCOMPARE(caps.size(), QSize(0, 0));
    QCOMPARE(caps.align(), 1);
    QVERIFY(!caps.fps().isValid());
    QCOMPARE(caps.planes(), 0);
    QVERIFY(!caps);
    const VideoCaps rgb = rgb24Caps();
    QVERIFY(bool(rgb));
    QCOMPARE(rgb.bpp(), 24);
    QCOMPARE(rgb.property("bpp").toInt(), 24);
    QCOMPARE(rgb.fourCC(), 0x52474218u);

    QObject owner;
    VideoCaps owned(&owner);
    owned = rgb;
    const VideoCaps copy(owned);
    QVERIFY(!copy.parent());
    QCOMPARE(copy.pictureSize(), rgb.pictureSize());
}

void TestVideoCaps::setterSignals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("width") << "width" << QStringList {"width"};
    QTest::newRow("same width") << "same width" << QStringList {};
    QTest::newRow("size, new width") << "size" << QStringList {"width", "height", "size"};
    QTest::newRow("same size") << "same size" << QStringList {};
    QTest::newRow("format") << "format" << QStringList {"format"};
    QTest::newRow("equal fps") << "equal fps" << QStringList {};
    QTest::newRow("fps") << "fps" << QStringList {"fps"};
    QTest::newRow("align") << "align" << QStringList {"align"};
    QTest::newRow("format by name") << "format by name" << QStringList {"format"};
}

void TestVideoCaps::setterSignals()
{
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    VideoCaps caps = rgb24Caps();
    const QMap<QString, std::function<void()>> changes {
        {"width",
         [&] {
             caps.setWidth(1280);
         }},
        {"same width",
         [&] {
             caps.setWidth(1920);
         }},
        {"size",
         [&] {
             caps.setSize({1280, 1080});
         }},
        {"same size",
         [&] {
             caps.setSize({1920, 1080});
         }},
        {"format",
         [&] {
             caps.setFormat(VideoCaps::Format_bgr24);
         }},
        {"equal fps",
         [&] {
             caps.setFps(FracFps(60, 2));
         }},
        {"fps",
         [&] {
             caps.setFps(FracFps(25, 1));
         }},
        {"align",
         [&] {
             caps.setAlign(32);
         }},
        {"format by name",
         [&] {
             caps.setProperty("format", int(VideoCaps::Format_0rgb));
         }},
    };
    QCOMPARE(recordSignals(caps, changes.value(change)), expected);
}

void TestVideoCaps::resets()
{
    VideoCaps caps(VideoCaps::Format_yuv420p, 64, 48, FracFps(30, 1), 16);
    caps.resetWidth();
    QCOMPARE(caps.width(), 0);
    QCOMPARE(caps.planes(), 0);
    caps.resetSize();
    QCOMPARE(caps.size(), QSize(-1, -1));
    QCOMPARE(caps.pictureSize(), size_t(0));
    caps.resetFps();
    QVERIFY(!caps.fps().isValid());
    caps.resetAlign();
    QCOMPARE(caps.align(), 1);
    caps.resetFormat();
    QCOMPARE(caps.format(), VideoCaps::Format_none);
    caps.setSize({64, 48});
    QCOMPARE(caps.planes(), 0);
    caps.setFormat(VideoCaps::Format_yuv420p);
    QCOMPARE(caps.planes(), 3);
    QCOMPARE(caps.pictureSize(), size_t(64 * 48 * 3 / 2));

    // The non-const frame rate changes in place, without a signal.
    QSignalSpy spy(&caps, &VideoCaps::fpsChanged);
    caps.fps().setNumDen(50, 1);
    QCOMPARE(caps.fps(), FracFps(50, 1));
    QCOMPARE(spy.count(), 0);
}

void TestVideoCaps::formatNames()
{
    QCOMPARE(VideoCaps::pixelFormatToString(VideoCaps::Format_0rgb), QStringLiteral("0rgb"));
    QCOMPARE(VideoCaps::pixelFormatToString(VideoCaps::Format_none), QStringLiteral("none"));
    QCOMPARE(VideoCaps::pixelFormatToString(VideoCaps::PixelFormat(400)), QString());
    QCOMPARE(VideoCaps::pixelFormatFromString("rgb24"), VideoCaps::Format_rgb24);
    QCOMPARE(int(VideoCaps::Format_rgb24), 3);
    QCOMPARE(int(VideoCaps::Format_gray32), 192);
    QCOMPARE(VideoCaps::pixelFormatFromString("RGB24"), VideoCaps::Format_none);
    QCOMPARE(VideoCaps::pixelFormatFromString("Format_rgb24"), VideoCaps::Format_none);
    QCOMPARE(VideoCaps::pixelFormatFromString(""), VideoCaps::Format_none);
    QCOMPARE(VideoCaps::bitsPerPixel("yuv420p"), 12);
    QCOMPARE(VideoCaps::bitsPerPixel("bogus"), 0);
    QCOMPARE(VideoCaps::fourCC("nv12"), 0x4E563132u);
    std::unique_ptr<VideoCaps> named(VideoCaps::create("bgr0", 4, 4, FracFps(1, 1)));
    QCOMPARE(named->format(), VideoCaps::Format_bgr0);
}

void TestVideoCaps::fourCCText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("code");
    QTest::newRow("I420") << "I420" << 0x49343230u;
    QTest::newRow("three characters") << "I42" << 0u;
    QTest::newRow("five characters") << "I4200" << 0u;
    QTest::newRow("empty") << "" << 0u;
    QTest::newRow("latin-1 byte") << QString::fromUtf8("\xc3\xbf"
                                                       "ABC")
                                  << 0xFF414243u;
    QTest::newRow("wide character") << QString::fromUtf8("I42\xe2\x82\xac") << 0x49343200u;
}

void TestVideoCaps::fourCCText()
{
    QFETCH(QString, text);
    QFETCH(quint32, code);
    QCOMPARE(FourCCS(text), code);
}

void TestVideoCaps::nearest_data()
{
    QTest::addColumn<QList<VideoCaps>>("candidates");
    QTest::addColumn<int>("expected");
    const FracFps fps(30, 1);
    const VideoCaps small(VideoCaps::Format_0rgb, 1280, 720, fps); // distance 539200
    const VideoCaps rgb24(VideoCaps::Format_rgb24, 1920, 1080, fps); // distance 129
    const VideoCaps yuv(VideoCaps::Format_yuv420p, 1920, 1080, fps); // distance 661
    const VideoCaps wider(VideoCaps::Format_0rgb, 1931, 1082, fps); // distance 125
    const VideoCaps taller(VideoCaps::Format_0rgb, 1922, 1091, fps); // distance 125
    QTest::newRow("format beats size") << QList<VideoCaps> {small, rgb24, yuv} << 1;
    QTest::newRow("size beats format") << QList<VideoCaps> {yuv, wider, rgb24} << 1;
    QTest::newRow("first of equals") << QList<VideoCaps> {taller, wider} << 0;
    QTest::newRow("exact") << QList<VideoCaps> {rgb24,
                                                VideoCaps(VideoCaps::Format_0rgb, 1920, 1080,
                                                          FracFps(5, 1), 8)}
                           << 1;
    QTest::newRow("empty") << QList<VideoCaps> {} << -1;
}

void TestVideoCaps::nearest()
{
    QFETCH(QList<VideoCaps>, candidates);
    QFETCH(int, expected);
    const VideoCaps wanted(VideoCaps::Format_0rgb, 1920, 1080, FracFps(30, 1));
    const VideoCaps result = wanted.nearest(candidates);
    QVERIFY(result == (expected < 0 ? VideoCaps() : candidates.at(expected)));
}

void TestVideoCaps::capsRoundTrip()
{
    VideoCaps caps(VideoCaps::Format_yuv420p, 1366, 768, FracFps(30000, 1001), 4);
    caps.setProperty("extra", 1);
    const Caps generic = caps;
    QCOMPARE(generic.mimeType(), QStringLiteral("video/x-raw"));
    QCOMPARE(generic.dynamicPropertyNames(),
             (QList<QByteArray> {"format", "width", "height", "fps", "align"}));
    const VideoCaps back(generic);
    QCOMPARE(back.format(), caps.format());
    QCOMPARE(back.size(), caps.size());
    QCOMPARE(back.fps(), caps.fps());
    QCOMPARE(back.align(), 4);
    QCOMPARE(back.pictureSize(), caps.pictureSize());
    QVERIFY(back.dynamicPropertyNames().isEmpty());

    Caps blank(QStringLiteral("video/x-raw "));
    blank.update(generic);
    QVERIFY(VideoCaps(blank) == VideoCaps());
    QVERIFY(VideoCaps(Caps(QStringLiteral("audio/x-raw"))) == VideoCaps());

    // Names that are read-only or unknown to the class are skipped by update.
    Caps extra = generic;
    extra.setProperty("planes", 7);
    extra.setProperty("colour", QStringLiteral("bt709"));
    VideoCaps updated;
    QSignalSpy spy(&updated, &VideoCaps::formatChanged);
    updated.update(extra);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(updated.planes(), 3);
    QVERIFY(updated.dynamicPropertyNames().isEmpty());
}

void TestVideoCaps::mapRoundTrip()
{
    VideoCaps caps(VideoCaps::Format_nv12, 640, 480, FracFps(25, 1), 8);
    caps.setProperty("colour", QStringLiteral("bt709"));
    const QVariantMap map = caps.toMap();
    QCOMPARE(map.keys(),
             (QStringList {"align", "colour", "format", "fps", "height", "mimeType", "width"}));
    QCOMPARE(map.value("format").toInt(), int(VideoCaps::Format_nv12));
    QVERIFY(VideoCaps::fromMap(map) == caps);

    QVariantMap other = map;
    other["mimeType"] = QStringLiteral("audio/x-raw");
    QVERIFY(VideoCaps::fromMap(other) == VideoCaps());
    other.remove("mimeType");
    QVERIFY(VideoCaps::fromMap(other) == VideoCaps());

    QVariantMap readOnly = map;
    readOnly["planes"] = 9;
    readOnly["pictureSize"] = 1;
    const VideoCaps fromReadOnly = VideoCaps::fromMap(readOnly);
    QVERIFY(fromReadOnly == caps);
    QCOMPARE(fromReadOnly.planes(), 2);

    caps.setProperty("mimeType", QStringLiteral("video/other"));
    QCOMPARE(caps.toMap().value("mimeType").toString(), QStringLiteral("video/other"));
}

void TestVideoCaps::assignments()
{
    VideoCaps caps = rgb24Caps();
    caps.setProperty("kept", true);
    QSignalSpy spy(&caps, &VideoCaps::formatChanged);
    caps = Caps(QStringLiteral("audio/x-raw"));
    QVERIFY(!caps);
    QCOMPARE(caps.planes(), 0);
    QCOMPARE(caps.bytesPerLine(0), size_t(0));
    QCOMPARE(caps.format(), VideoCaps::Format_none);
    QCOMPARE(caps.dynamicPropertyNames(), QList<QByteArray> {"kept"});
    QCOMPARE(spy.count(), 0);

    VideoCaps other(VideoCaps::Format_yuv420p, 8, 8, FracFps(1, 1), 4);
    other.setProperty("own", 1);
    caps = other;
    QCOMPARE(spy.count(), 0);
    QCOMPARE(caps.dynamicPropertyNames(), QList<QByteArray> {"own"});
    QCOMPARE(caps.bytesPerLine(1), size_t(4));
    QVERIFY(caps == other);
    caps = caps;
    QVERIFY(caps == other);
}

void TestVideoCaps::equality()
{
    const VideoCaps a = rgb24Caps();
    VideoCaps b = rgb24Caps();
    QVERIFY(a == b);
    b.setFps(FracFps(60, 2));
    QVERIFY(a == b);
    b.setProperty("x", 1);
    QVERIFY(a != b);
    b.setProperty("x", QVariant());
    b.setAlign(4);
    QVERIFY(a != b);
    QVERIFY(a.toVariant() == rgb24Caps().toVariant());
    QVERIFY(a.toVariant() != b.toVariant());
}

void TestVideoCaps::streamRoundTrip()
{
    VideoCaps caps(VideoCaps::Format_yuv420p, 1920, 1080, FracFps(30000, 1001), 32);
    caps.setProperty("colour", QStringLiteral("bt709"));
    const QByteArray bytes = written([&](QDataStream &out) { out << caps; });
    QDataStream count(bytes);
    qint32 n = 0;
    QByteArray first;
    count >> n >> first;
    QCOMPARE(n, 6);
    QCOMPARE(first, QByteArray("align"));

    VideoCaps back;
    QSignalSpy spy(&back, &VideoCaps::formatChanged);
    QDataStream in(bytes);
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(back == caps);
    QCOMPARE(back.pictureSize(), caps.pictureSize());
    QCOMPARE(spy.count(), 1);
}

void TestVideoCaps::corruptStreams_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("height");
    const QByteArray valid = written([](QDataStream &out) { out << rgb24Caps(); });
    QTest::newRow("huge count") << written([](QDataStream &out) { out << qint32(0x7fffffff); })
                                << int(VideoCaps::Format_none) << 0;
    QTest::newRow("truncated") << valid.left(valid.size() - 5) << int(VideoCaps::Format_rgb24)
                               << 1080;
    QTest::newRow("garbage") << QByteArray(200, '\x7f') << int(VideoCaps::Format_none) << 0;
    QTest::newRow("read-only names") << written([](QDataStream &out) {
        out << qint32(3) << QByteArray("planes") << QVariant(3) << QByteArray("pictureSize")
            << QVariant(5) << QByteArray("format") << QVariant(3);
    }) << int(VideoCaps::Format_rgb24)
                                     << 0;
}

// Reading stops at the first pair the stream cannot deliver; what was read
// before stays, and a picture without width has no planes.
void TestVideoCaps::corruptStreams()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    QFETCH(int, height);
    VideoCaps caps;
    QDataStream in(bytes);
    in >> caps;
    QCOMPARE(int(caps.format()), format);
    QCOMPARE(caps.height(), height);
    QCOMPARE(caps.width(), 0);
    QCOMPARE(caps.planes(), 0);
    QVERIFY(caps.dynamicPropertyNames().isEmpty());
}

void TestVideoCaps::debugForms()
{
    QString text;
    QDebug(&text) << rgb24Caps();
    QCOMPARE(text,
             QStringLiteral("VideoCaps(format=rgb24 ,width= 1920 ,height= 1080 ,fps= 30 "
                            ",align= 1 ) "));
    VideoCaps caps = rgb24Caps();
    caps.setProperty("b", 2);
    caps.setProperty("A", 1);
    text.clear();
    QDebug(&text) << caps << VideoCaps::Format_0rgb;
    QCOMPARE(text,
             QStringLiteral("VideoCaps(format=rgb24 ,width= 1920 ,height= 1080 ,fps= 30 "
                            ",align= 1 ,A=QVariant(int, 1),b=QVariant(int, 2)) 0rgb "));
}

void TestVideoCaps::metaObject()
{
    QCOMPARE(QMetaType::type("VideoCaps"), qMetaTypeId<VideoCaps>());
    QCOMPARE(QMetaType::type("VideoCaps::PixelFormat"), qMetaTypeId<VideoCaps::PixelFormat>());
    QVERIFY(QMetaType::typeFlags(qMetaTypeId<VideoCaps::PixelFormat>()) & QMetaType::IsEnumeration);
    const QMetaObject &meta = VideoCaps::staticMetaObject;
    QStringList properties;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        properties << meta.property(i).name();
    QCOMPARE(properties,
             (QStringList {"format", "bpp", "size", "width", "height", "fps", "align",
                           "pictureSize", "planes"}));
    QVERIFY(!meta.property(meta.indexOfProperty("planes")).isWritable());

    // Signals carrying the value types can cross threads.
    VideoCaps caps;
    QSignalSpy spy(&caps, &VideoCaps::fpsChanged);
    caps.setFps(FracFps(24, 1));
    QCOMPARE(spy.at(0).at(0).value<FracFps>(), FracFps(24, 1));
}

QTEST_GUILESS_MAIN(TestVideoCaps)
#include "tst_videocaps.moc"
