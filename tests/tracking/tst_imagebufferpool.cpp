#include "tracking/imagebufferpool.h"

#include <QTest>

#include <memory>
#include <thread>

class TestImageBufferPool : public QObject
{
    Q_OBJECT

private slots:
    void reusesTheLastBufferLetGo();
    void picturesOutliveThePool();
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

// A screenshot may still be shown or encoded when the pool's owner is gone
// (at exit the hub goes before late copies): letting it go then must touch
// no freed memory (AddressSanitizer tells) and keep its pixels to the end.
void TestImageBufferPool::picturesOutliveThePool()
{
    const QSize size(64, 32);
    auto pool = std::make_unique<ImageBufferPool>();
    QImage kept = pool->take(size, QImage::Format_RGB32);
    QImage shown = pool->take(size, QImage::Format_RGB32);
    kept.fill(Qt::blue);
    shown.fill(Qt::green);
    QImage copy = shown;
    kept = QImage(); // the pool keeps this one's buffer
    QVERIFY(pool->holdsBuffer());
    pool.reset();
    QCOMPARE(copy.pixelColor(63, 31), QColor(Qt::green));
    shown = QImage();
    QCOMPARE(copy.pixelColor(0, 0), QColor(Qt::green));
    // The last copy goes on another thread, as an encoder's does.
    QColor seen;
    std::thread([&seen, last = std::move(copy)]() mutable {
        seen = last.pixelColor(1, 1);
        last = QImage();
    }).join();
    QCOMPARE(seen, QColor(Qt::green));
}

QTEST_GUILESS_MAIN(TestImageBufferPool)
#include "tst_imagebufferpool.moc"
