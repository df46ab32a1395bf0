#include "widgets/rawimage.h"

#include <QtTest>

class TestRawImage : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void refusesWhatIsNoPicture_data();
    void refusesWhatIsNoPicture();
};

// Every pixel comes back as it went in, half-transparent ones and an odd
// width included, and a picture of another format comes back premultiplied.
void TestRawImage::roundTrip()
{
    QImage straight(7, 3, QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        for (int x = 0; x < straight.width(); ++x)
            straight.setPixelColor(x, y, QColor(40 * x, 90 * y, 200, 30 * (x + y) + 5));
    }
    const QImage expected = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QByteArray bytes = encodeRawImage(straight);
    QCOMPARE(bytes.size(), 8 + 7 * 3 * 4);
    QCOMPARE(decodeRawImage(bytes), expected);
}

void TestRawImage::refusesWhatIsNoPicture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QImage image(2, 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    const QByteArray good = encodeRawImage(image);
    QByteArray noWidth = good;
    noWidth[0] = 0;
    // 4097 by 1 pixels, with all their bytes: wider than a side may be.
    QByteArray huge(8 + 4097 * 4, '\0');
    qToLittleEndian<quint32>(4097, huge.data());
    qToLittleEndian<quint32>(1, huge.data() + 4);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header cut") << good.left(6);
    QTest::newRow("one pixel short") << good.left(good.size() - 4);
    QTest::newRow("one byte more") << good + '\0';
    QTest::newRow("no width") << noWidth;
    QTest::newRow("too wide") << huge;
}

void TestRawImage::refusesWhatIsNoPicture()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(decodeRawImage(bytes).isNull());
}

QTEST_APPLESS_MAIN(TestRawImage)
#include "tst_rawimage.moc"
