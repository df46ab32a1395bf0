#include "core/scrambler.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTest>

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
