#include "tracking/imagebufferpool.h"

#include <QTest>

class TestImageBufferPool : public QObject
{
    Q_OBJECT

private slots:
    void reusesTheLastBufferLetGo();
};

void TestImageBufferPool::reusesTheLastBufferLetGo()
{
    ImageBufferPool pool;
    const QSize size(640, 360);
    QImage first = pool.take(size, QImage::Format_RGB32);
    QCOMPARE(first.size(), size);
    const uchar *pages = first.constBits();
    first.fill(Qt::red);
    // A copy keeps the buffer; a second picture meanwhile gets its own.
    QImage copy = first;
    first = QImage();
    QVERIFY(!pool.holdsBuffer());
    const QImage other = pool.take(size, QImage::Format_RGB32);
    QVERIFY(other.constBits() != pages);
    copy = QImage();
    QVERIFY(pool.holdsBuffer());
    // The next picture of that size is drawn in the same pages.
    QImage again = pool.take(size, QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(again.constBits(), pages);
    QCOMPARE(again.format(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!pool.holdsBuffer());
    again = QImage();
    // Another size does not fit; the kept buffer stays for its own size.
    const QImage smaller = pool.take(QSize(320, 180), QImage::Format_RGB32);
    QVERIFY(smaller.constBits() != pages);
    QVERIFY(pool.holdsBuffer());
    QVERIFY(pool.take(size, QImage::Format_RGB888).isNull()); // 32-bit formats only
    QVERIFY(pool.take(QSize(), QImage::Format_RGB32).isNull());
}

QTEST_GUILESS_MAIN(TestImageBufferPool)
#include "tst_imagebufferpool.moc"
