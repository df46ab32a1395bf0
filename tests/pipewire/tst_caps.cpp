#include "media/caps.h"
#include "media/fracfps.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QTest>

namespace {

Caps videoCaps(const QList<QPair<const char *, QVariant>> &properties,
               const QString &mimeType = QStringLiteral("video/x-raw"))
{
    Caps caps(mimeType);
    for (const auto &property : properties)
        caps.setProperty(property.first, property.second);
    return caps;
}

QByteArray written(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    write(out);
    return bytes;
}

} // namespace

class TestCaps : public QObject
{
    Q_OBJECT

private slots:
    void mimeTypeSetter();
    void copiesCarryValuesOnly();
    void maps();
    void equality_data();
    void equality();
    void compatibility_data();
    void compatibility();
    void updateAndAssignment();
    void streamRoundTrip();
    void corruptStreams_data();
    void corruptStreams();
    void debugForm();
    void variantsAndMetaType();
};

void TestCaps::mimeTypeSetter()
{
    Caps caps(QStringLiteral(" video/x-raw "));
    QCOMPARE(caps.mimeType(), QStringLiteral(" video/x-raw "));
    QVERIFY(bool(caps));
    QSignalSpy spy(&caps, &Caps::mimeTypeChanged);
    caps.setMimeType(QStringLiteral(" video/x-raw "));
    caps.setMimeType(QStringLiteral("video/x-raw"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("video/x-raw"));
    caps.resetMimeType();
    caps.resetMimeType();
    QCOMPARE(spy.count(), 2);
    QVERIFY(!caps);

    // Setting the declared property by name goes through the setter.
    caps.setProperty("mimeType", QStringLiteral(" audio/x-raw"));
    QCOMPARE(caps.mimeType(), QStringLiteral("audio/x-raw"));
    QVERIFY(caps.dynamicPropertyNames().isEmpty());
    QVERIFY(!caps.contains(QStringLiteral("mimeType")));
}

void TestCaps::copiesCarryValuesOnly()
{
    QObject owner;
    Caps caps(QStringLiteral("video/x-raw"), &owner);
    caps.setObjectName(QStringLiteral("named"));
    caps.setProperty("width", 1920);
    const Caps copy(caps);
    QVERIFY(!copy.parent());
    QVERIFY(copy.objectName().isEmpty());
    QCOMPARE(copy.property("width").toInt(), 1920);
    QVERIFY(copy == caps);
    std::unique_ptr<Caps> created(Caps::create(caps));
    QVERIFY(!created->parent());
    QVERIFY(*created == caps);
    caps.setProperty("width", 1280);
    QCOMPARE(copy.property("width").toInt(), 1920);
}

void TestCaps::maps()
{
    const Caps caps = videoCaps({{"width", 1920}, {"height", 1080}});
    const QVariantMap map = caps.toMap();
    QCOMPARE(map.keys(), (QStringList {"height", "mimeType", "width"}));
    QCOMPARE(map.value("mimeType").toString(), QStringLiteral("video/x-raw"));

    QVariantMap noMime {{"width", 1920}, {"height", 1080}};
    const Caps empty = Caps::fromMap(noMime);
    QVERIFY(empty.mimeType().isEmpty());
    QVERIFY(empty.dynamicPropertyNames().isEmpty());

    noMime.insert("mimeType", QStringLiteral(" video/x-raw "));
    const Caps back = Caps::fromMap(noMime);
    QCOMPARE(back.mimeType(), QStringLiteral("video/x-raw"));
    QCOMPARE(back.dynamicPropertyNames(), (QList<QByteArray> {"height", "width"}));
    QCOMPARE(back.property("width").toInt(), 1920);
}

void TestCaps::equality_data()
{
    QTest::addColumn<Caps>("a");
    QTest::addColumn<Caps>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same") << videoCaps({{"width", 1}, {"height", 2}})
                          << videoCaps({{"width", 1}, {"height", 2}}) << true;
    QTest::newRow("other order") << videoCaps({{"width", 1}, {"height", 2}})
                                 << videoCaps({{"height", 2}, {"width", 1}}) << false;
    QTest::newRow("other mime type")
        << videoCaps({{"width", 1}}) << videoCaps({{"width", 1}}, "audio/x-raw") << false;
    QTest::newRow("other value") << videoCaps({{"width", 1}}) << videoCaps({{"width", 2}}) << false;
    QTest::newRow("extra property")
        << videoCaps({{"width", 1}}) << videoCaps({{"width", 1}, {"height", 2}}) << false;
    QTest::newRow("equal fractions") << videoCaps({{"fps", FracFps::createVariant(30, 1)}})
                                     << videoCaps({{"fps", FracFps::createVariant(60, 2)}}) << true;
    QTest::newRow("other fractions")
        << videoCaps({{"fps", FracFps::createVariant(30, 1)}})
        << videoCaps({{"fps", FracFps::createVariant(25, 1)}}) << false;
}

void TestCaps::equality()
{
    QFETCH(Caps, a);
    QFETCH(Caps, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    QCOMPARE(a != b, !equal);
}

void TestCaps::compatibility_data()
{
    QTest::addColumn<Caps>("caps");
    QTest::addColumn<Caps>("wanted");
    QTest::addColumn<bool>("compatible");
    const Caps both = videoCaps({{"width", 1920}, {"height", 1080}});
    const Caps width = videoCaps({{"width", 1920}});
    QTest::newRow("superset satisfies") << both << width << true;
    QTest::newRow("subset does not") << width << both << false;
    QTest::newRow("other value") << both << videoCaps({{"width", 1280}}) << false;
    QTest::newRow("other mime type")
        << both << videoCaps({{"width", 1920}}, "audio/x-raw") << false;
    QTest::newRow("no requirements") << both << videoCaps({}) << true;
}

void TestCaps::compatibility()
{
    QFETCH(Caps, caps);
    QFETCH(Caps, wanted);
    QFETCH(bool, compatible);
    QCOMPARE(caps.isCompatible(wanted), compatible);
}

void TestCaps::updateAndAssignment()
{
    Caps caps = videoCaps({{"width", 1920}, {"height", 1080}});
    const Caps audio = videoCaps({{"rate", 44100}}, "audio/x-raw");
    caps.update(audio);
    QCOMPARE(caps.dynamicPropertyNames(), (QList<QByteArray> {"width", "height"}));

    caps.update(videoCaps({{"height", 720}, {"align", 4}}));
    QCOMPARE(caps.dynamicPropertyNames(), (QList<QByteArray> {"width", "height", "align"}));
    QCOMPARE(caps.property("height").toInt(), 720);

    QSignalSpy spy(&caps, &Caps::mimeTypeChanged);
    caps = audio;
    QCOMPARE(spy.count(), 0);
    QCOMPARE(caps.mimeType(), QStringLiteral("audio/x-raw"));
    QCOMPARE(caps.dynamicPropertyNames(), (QList<QByteArray> {"rate"}));
    caps = caps;
    QCOMPARE(caps.dynamicPropertyNames(), (QList<QByteArray> {"rate"}));

    caps.clear();
    QVERIFY(caps.dynamicPropertyNames().isEmpty());
    QCOMPARE(caps.mimeType(), QStringLiteral("audio/x-raw"));
}

void TestCaps::streamRoundTrip()
{
    const Caps caps = videoCaps({{"width", 1920}, {"fps", FracFps::createVariant(30, 1)}});
    const QByteArray bytes = written([&](QDataStream &out) { out << caps; });
    QDataStream count(bytes);
    qint32 n = 0;
    count >> n;
    QCOMPARE(n, 3);

    Caps target;
    target.setProperty("kept", true);
    QSignalSpy spy(&target, &Caps::mimeTypeChanged);
    QDataStream in(bytes);
    in >> target;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(target.mimeType(), QStringLiteral("video/x-raw"));
    QCOMPARE(target.dynamicPropertyNames(), (QList<QByteArray> {"kept", "width", "fps"}));
    QCOMPARE(target.property("fps").value<FracFps>(), FracFps(30, 1));
}

void TestCaps::corruptStreams_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("names");
    const QByteArray valid = written([](QDataStream &out) {
        out << videoCaps({{"width", 1920}, {"height", 1080}});
    });
    QTest::newRow("huge count, no pairs")
        << written([](QDataStream &out) { out << qint32(0x7fffffff); }) << QList<QByteArray> {};
    QTest::newRow("count beyond pairs") << written([](QDataStream &out) {
        out << qint32(1000) << QByteArray("width") << QVariant(5);
    }) << QList<QByteArray> {"width"};
    QTest::newRow("negative count") << written([](QDataStream &out) {
        out << qint32(-5) << QByteArray("width") << QVariant(5);
    }) << QList<QByteArray> {};
    QTest::newRow("truncated pair") << valid.left(valid.size() - 3) << QList<QByteArray> {"width"};
    QTest::newRow("unknown variant type") << written([](QDataStream &out) {
        out << qint32(2) << QByteArray("bad") << quint32(QMetaType::User) << qint8(0)
            << QByteArray("NoSuchType") << QByteArray("x") << QVariant(1);
    }) << QList<QByteArray> {};
    QTest::newRow("garbage") << QByteArray(64, '\xff') << QList<QByteArray> {};
}

void TestCaps::corruptStreams()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, names);
    if (QByteArray(QTest::currentDataTag()) == "unknown variant type")
        QTest::ignoreMessage(QtWarningMsg,
                             "QVariant::load: unknown user type with name NoSuchType.");
    Caps target(QStringLiteral("video/x-raw"));
    QDataStream in(bytes);
    in >> target;
    QCOMPARE(target.dynamicPropertyNames(), names);
}

void TestCaps::debugForm()
{
    const Caps caps = videoCaps({{"width", 1920}, {"Height", 1080}});
    QString text;
    QDebug(&text) << caps;
    QCOMPARE(text,
             QStringLiteral("Caps(mimeType=\"video/x-raw\",Height=QVariant(int, 1080),"
                            "width=QVariant(int, 1920)) "));
}

void TestCaps::variantsAndMetaType()
{
    const Caps caps = videoCaps({{"width", 1920}});
    const QVariant variant = caps.toVariant();
    QCOMPARE(QMetaType::typeName(variant.userType()), "Caps");
    QVERIFY(variant.value<Caps>() == caps);
    QVERIFY(variant == Caps(caps).toVariant());
    QCOMPARE(Caps::staticMetaObject.enumerator(0).name(), "CapsType");
    QCOMPARE(Caps::staticMetaObject.enumerator(0).keyToValue("CapsVideo"), 1);
}

QTEST_GUILESS_MAIN(TestCaps)
#include "tst_caps.moc"
