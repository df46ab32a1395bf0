#include "core/scrambler.h"
#include "core/storedvariantreader.h"

#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QRandomGenerator>
#include <QTest>
#include <QUrl>

#include <functional>

namespace {

// The plain serialised form that write() puts into a stream.
QByteArray serialised(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    write(stream);
    return bytes;
}

// A variant header: type id and null flag.
void header(QDataStream &out, quint32 type)
{
    out << type << qint8(0);
}

// A list nested depth times around an empty list.
QByteArray nestedLists(int depth)
{
    return serialised([depth](QDataStream &out) {
        for (int i = 0; i < depth; ++i) {
            header(out, QMetaType::QVariantList);
            out << quint32(1);
        }
        header(out, QMetaType::QVariantList);
        out << quint32(0);
    });
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A value type of a store: a text and a number.
struct Sample
{
    QString text;
    qint32 number = 0;
    bool operator==(const Sample &other) const
    {
        return text == other.text && number == other.number;
    }
};

QDataStream &operator<<(QDataStream &out, const Sample &sample)
{
    return out << sample.text << sample.number;
}

QDataStream &operator>>(QDataStream &in, Sample &sample)
{
    return in >> sample.text >> sample.number;
}

} // namespace

Q_DECLARE_METATYPE(Sample)

class TestScrambler : public QObject
{
    Q_OBJECT

private slots:
    void keyStreamMatchesGenerator();
    void scrambleIsItsOwnInverse();
    void keyStreamIsIndependentOfData();
    void roundTrip_data();
    void roundTrip();
    void pixmapRoundTrip();
    void unreadableBlobs_data();
    void unreadableBlobs();
    void damagedBlobs_data();
    void damagedBlobs();
    void nestingLimit();
    void allowedValueType();
    void storesUseDistinctSeeds();
};

void TestScrambler::keyStreamMatchesGenerator()
{
    const QByteArray zeros(64, '\0');
    const QByteArray stream = scrambleBytes(zeros, 1234u);
    QRandomGenerator reference(1234u);
    for (int i = 0; i < zeros.size(); ++i)
        QCOMPARE(uchar(stream[i]), uchar(reference.generate() >> 24));
    QVERIFY(scrambleBytes(QByteArray(), 1234u).isEmpty());
}

void TestScrambler::scrambleIsItsOwnInverse()
{
    const QByteArray input("The quick brown fox\0 jumps", 26);
    const QByteArray once = scrambleBytes(input, 77u);
    QVERIFY(once != input);
    QCOMPARE(scrambleBytes(once, 77u), input);
    QVERIFY(scrambleBytes(once, 78u) != input);
    QCOMPARE(input, QByteArray("The quick brown fox\0 jumps", 26)); // input untouched
}

void TestScrambler::keyStreamIsIndependentOfData()
{
    const QByteArray a("abcdefgh"), b("abcXefgY");
    const QByteArray sa = scrambleBytes(a, 9u), sb = scrambleBytes(b, 9u);
    for (int i = 0; i < a.size(); ++i)
        QCOMPARE(sa[i] == sb[i], a[i] == b[i]);
}

void TestScrambler::roundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("int") << QVariant(42);
    QTest::newRow("negative int") << QVariant(-7);
    QTest::newRow("text") << QVariant(QStringLiteral("élan vital ✓"));
    QTest::newRow("empty text") << QVariant(QString(""));
    QTest::newRow("bytes") << QVariant(QByteArray("\x00\xff\x10", 3));
    QTest::newRow("map") << QVariant(QVariantMap {{"id", 5}, {"name", "Ann"}, {"on", true}});
    QTest::newRow("list") << QVariant(QVariantList {1, "two", 3.5, QVariantList {4}});
    QTest::newRow("date-time") << QVariant(
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC));
    QTest::newRow("hash") << QVariant(QVariantHash {{"a", 1}, {"b", QVariantMap {{"c", "d"}}}});
    QTest::newRow("text list") << QVariant(QStringList {"one", QString(), ""});
    QTest::newRow("byte list") << QVariant::fromValue(QByteArrayList {"x", QByteArray(3, '\0')});
    QTest::newRow("nested") << QVariant(QVariantMap {
        {"list", QVariantList {QVariantMap {{"id", 7}}, QStringList {"a"}}}, {"n", 1.25}});
    QTest::newRow("rect") << QVariant(QRect(-5, 10, 1920, 1080));
    QTest::newRow("address") << QVariant(QUrl("https://tavo.example/a?b=c"));
    QTest::newRow("colour") << QVariant(QColor(10, 20, 30, 40));
    QTest::newRow("key sequence") << QVariant(QKeySequence("Ctrl+Shift+S"));
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(qRgba(1, 2, 3, 4));
    QTest::newRow("image") << QVariant(image);
    QTest::newRow("null image") << QVariant(QImage());
}

void TestScrambler::roundTrip()
{
    QFETCH(QVariant, value);
    const QVariant stored = encodeCacheVariant(value, StoreSeed::CacheDb);
    QCOMPARE(stored.type(), QVariant::ByteArray);
    QCOMPARE(decodeCacheVariant(stored, StoreSeed::CacheDb), value);
    // Another seed never gives the value back.
    QVERIFY(decodeCacheVariant(stored, StoreSeed::RuntimeDb) != value);
}

void TestScrambler::pixmapRoundTrip()
{
    QPixmap pixmap(16, 8);
    pixmap.fill(Qt::red);
    {
        QPainter painter(&pixmap);
        painter.fillRect(0, 0, 4, 4, Qt::blue);
    }
    const QVariant back
        = decodeCacheVariant(encodeCacheVariant(pixmap, StoreSeed::CacheDb), StoreSeed::CacheDb);
    QCOMPARE(back.type(), QVariant::Pixmap);
    QCOMPARE(back.value<QPixmap>().toImage(), pixmap.toImage());
}

void TestScrambler::unreadableBlobs_data()
{
    QTest::addColumn<QVariant>("stored");
    const QByteArray good = encodeCacheVariant(QVariantMap {{"key", "value"}}, 5u).toByteArray();
    QTest::newRow("empty") << QVariant(QByteArray());
    QTest::newRow("invalid variant") << QVariant();
    QTest::newRow("truncated") << QVariant(good.left(good.size() - 3));
    QTest::newRow("one byte") << QVariant(good.left(1));
    QTest::newRow("wrong seed") << QVariant(scrambleBytes(scrambleBytes(good, 5u), 6u));
    QByteArray noise(256, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char(i * 37 + 11);
    QTest::newRow("noise") << QVariant(noise);
}

void TestScrambler::unreadableBlobs()
{
    QFETCH(QVariant, stored);
    const QVariant value = decodeCacheVariant(stored, 5u);
    QVERIFY(value != QVariant(QVariantMap {{"key", "value"}}));
}

// Plain forms that Qt's own reader would turn into huge allocations, or that
// hold a type the stores never write: each reads as nothing.
void TestScrambler::damagedBlobs_data()
{
    QTest::addColumn<QByteArray>("plain");
    const auto countOnly = [](quint32 type, quint32 count) {
        return serialised([=](QDataStream &out) {
            header(out, type);
            out << count << quint32(0);
        });
    };
    QTest::newRow("list count past the end") << countOnly(QMetaType::QVariantList, 0x7ffffff0);
    QTest::newRow("map count past the end") << countOnly(QMetaType::QVariantMap, 0x10000000);
    QTest::newRow("hash count past the end") << countOnly(QMetaType::QVariantHash, 0xffffffff);
    QTest::newRow("text list count past the end") << countOnly(QMetaType::QStringList, 0x30303430);
    QTest::newRow("byte list count past the end") << countOnly(QMetaType::QByteArrayList, 3);
    QTest::newRow("polygon, not a stored type") << serialised(
        [](QDataStream &out) { out << QVariant::fromValue(QPolygon(QRect(0, 0, 2, 2))); });
    QTest::newRow("user type") << serialised([](QDataStream &out) {
        header(out, 127);
        out << QByteArray("QPolygon") << quint32(0x7fffffff);
    });
    const QImage wide(StoredVariantReader::MaxPictureSide + 1, 1, QImage::Format_Mono);
    QTest::newRow("picture too wide") << serialised([&](QDataStream &out) {
        header(out, QMetaType::QPixmap);
        out << qint32(1);
        out.writeRawData(png(wide).constData(), png(wide).size());
    });
    QTest::newRow("picture not PNG") << serialised([](QDataStream &out) {
        header(out, QMetaType::QImage);
        out << qint32(1) << QByteArray("GIF89a");
    });
}

void TestScrambler::damagedBlobs()
{
    QFETCH(QByteArray, plain);
    const QVariant stored(scrambleBytes(plain, StoreSeed::CacheDb));
    QVERIFY(!decodeCacheVariant(stored, StoreSeed::CacheDb).isValid());
}

void TestScrambler::nestingLimit()
{
    const auto decode = [](const QByteArray &plain) {
        return decodeCacheVariant(QVariant(scrambleBytes(plain, StoreSeed::CacheDb)),
                                  StoreSeed::CacheDb);
    };
    QVariant deepest = decode(nestedLists(StoredVariantReader::MaxDepth));
    for (int depth = 0; depth < StoredVariantReader::MaxDepth; ++depth) {
        QCOMPARE(deepest.toList().size(), 1);
        deepest = deepest.toList().first();
    }
    QCOMPARE(deepest, QVariant(QVariantList()));
    QVERIFY(!decode(nestedLists(StoredVariantReader::MaxDepth + 1)).isValid());
}

void TestScrambler::allowedValueType()
{
    // A registered type is read only once a store allows it, also inside a
    // list; a damaged one still reads as nothing.
    qRegisterMetaType<Sample>("Sample");
    qRegisterMetaTypeStreamOperators<Sample>("Sample");
    const QVariantList list {QVariant::fromValue(Sample {"a", 7}), 3};
    const QVariant stored = encodeCacheVariant(list, StoreSeed::CacheDb);
    QVERIFY(!decodeCacheVariant(stored, StoreSeed::CacheDb).isValid());

    StoredVariantReader::allowValueType("Sample");
    const QVariantList back = decodeCacheVariant(stored, StoreSeed::CacheDb).toList();
    QCOMPARE(back.size(), 2);
    QCOMPARE(back[0].value<Sample>(), (Sample {"a", 7}));
    QCOMPARE(back[1].toInt(), 3);

    QByteArray cut = scrambleBytes(stored.toByteArray(), StoreSeed::CacheDb);
    cut.chop(8);
    QVERIFY(
        !decodeCacheVariant(scrambleBytes(cut, StoreSeed::CacheDb), StoreSeed::CacheDb).isValid());
}

void TestScrambler::storesUseDistinctSeeds()
{
    const QList<quint32> seeds {StoreSeed::RuntimeDb, StoreSeed::CacheDb, StoreSeed::ActionQueue,
                                StoreSeed::TokenStore};
    for (int i = 0; i < seeds.size(); ++i)
        for (int j = i + 1; j < seeds.size(); ++j)
            QVERIFY(seeds[i] != seeds[j]);
}

QTEST_MAIN(TestScrambler)
#include "tst_scrambler.moc"
