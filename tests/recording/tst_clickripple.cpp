#include "recording/clickripple.h"

#include "artefacts.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

// The strongest red alpha of an image and whether any pixel is not red.
struct RingLook
{
    int maxAlpha = 0;
    bool onlyRed = true;
};

RingLook look(const QImage &image)
{
    RingLook result;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            result.maxAlpha = qMax(result.maxAlpha, qAlpha(pixel));
            if (qGreen(pixel) > 8 || qBlue(pixel) > 8 || qRed(pixel) < 200)
                result.onlyRed = false;
        }
    }
    return result;
}

// Distance from the centre of the farthest visible pixel on the middle row.
int ringReach(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int y = argb.height() / 2;
    int reach = 0;
    for (int x = 0; x < argb.width(); ++x) {
        if (qAlpha(argb.pixel(x, y)) > 0)
            reach = qMax(reach, qAbs(x - argb.width() / 2));
    }
    return reach;
}

} // namespace

class TestClickRipple : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        clickRippleFrames();
        // Both recorders build the table; the second call changes nothing.
        const QPixmap before = rippleFrame(30, 0);
        clickRippleFrames();
        QCOMPARE(rippleFrame(30, 0).cacheKey(), before.cacheKey());
    }

    void lengthPerRate_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("images");
        QTest::newRow("15") << 15 << 7;
        QTest::newRow("30") << 30 << 15;
        QTest::newRow("60") << 60 << 30;
    }

    void lengthPerRate()
    {
        QFETCH(int, fps);
        QFETCH(int, images);
        // The last image is shown for the ages of image `images - 1`; one
        // period later there is none and the ripple is over.
        const qint64 lastAge = qint64((images - 1) * 1000.0 / fps) + 1;
        QVERIFY(!rippleFrame(fps, lastAge).isNull());
        QVERIFY(!isRippleFinished(fps, lastAge));
        const qint64 endAge = qint64(std::ceil(images * 1000.0 / fps));
        QVERIFY(rippleFrame(fps, endAge).isNull());
        QVERIFY(isRippleFinished(fps, endAge));
        QCOMPARE(rippleFrame(fps, 0).size(), QSize(rippleSide(), rippleSide()));
    }

    void lookUps_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<int>("index"); // -1: no image
        QTest::addColumn<bool>("finished");
        QTest::newRow("30 fps, 0 ms") << 30 << qint64(0) << 0 << false;
        QTest::newRow("30 fps, 33 ms") << 30 << qint64(33) << 0 << false;
        QTest::newRow("30 fps, 34 ms") << 30 << qint64(34) << 1 << false;
        QTest::newRow("30 fps, 499 ms") << 30 << qint64(499) << 14 << false;
        QTest::newRow("30 fps, 500 ms") << 30 << qint64(500) << -1 << true;
        QTest::newRow("30 fps, -1 ms") << 30 << qint64(-1) << -1 << false;
        QTest::newRow("30 fps, -500 ms") << 30 << qint64(-500) << -1 << false;
        QTest::newRow("15 fps, 67 ms") << 15 << qint64(67) << 1 << false;
        QTest::newRow("60 fps, 17 ms") << 60 << qint64(17) << 1 << false;
        QTest::newRow("45 fps, 0 ms") << 45 << qint64(0) << -1 << true;
        QTest::newRow("0 fps, 0 ms") << 0 << qint64(0) << -1 << true;
    }

    void lookUps()
    {
        QFETCH(int, fps);
        QFETCH(qint64, age);
        QFETCH(int, index);
        QFETCH(bool, finished);
        const QPixmap image = rippleFrame(fps, age);
        QCOMPARE(isRippleFinished(fps, age), finished);
        if (index < 0) {
            QVERIFY(image.isNull());
            return;
        }
        QVERIFY(!image.isNull());
        // Every image of a rate is its own; compare with the image that the
        // start of its period gives.
        const qint64 periodStart = qint64(std::ceil(index * 1000.0 / fps));
        QCOMPARE(image.cacheKey(), rippleFrame(fps, periodStart).cacheKey());
        if (index > 0)
            QVERIFY(image.cacheKey() != rippleFrame(fps, periodStart - 1).cacheKey());
        // An unknown rate gains no entry through a look-up.
        QVERIFY(rippleFrame(45, 0).isNull());
    }

    // The ring grows and fades, is red and blurred, and its last image is
    // fully transparent.
    void ringsGrowAndFade()
    {
        const int side = rippleSide();
        QImage sheet(side * 15, side, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        int previousReach = -1;
        int previousAlpha = 256;
        for (int i = 0; i < 15; ++i) {
            const QPixmap ripple = rippleFrame(30, qint64(std::ceil(i * 1000.0 / 30)));
            QVERIFY(!ripple.isNull());
            painter.drawPixmap(i * side, 0, ripple);
            const QImage image = ripple.toImage();
            const RingLook ring = look(image);
            QVERIFY2(ring.onlyRed, qPrintable(QStringLiteral("image %1").arg(i)));
            // The first small rings overlap themselves in the blur; from
            // then on the ring only fades.
            if (i >= 3)
                QVERIFY2(ring.maxAlpha <= previousAlpha,
                         qPrintable(QStringLiteral("image %1").arg(i)));
            previousAlpha = ring.maxAlpha;
            if (i < 14) {
                const int reach = ringReach(image);
                QVERIFY2(reach >= previousReach, qPrintable(QStringLiteral("image %1").arg(i)));
                QVERIFY(reach < side / 2);
                previousReach = reach;
            } else {
                QCOMPARE(ring.maxAlpha, 0);
            }
        }
        painter.end();
        // The blur softens the 2-pixel ring: well below full opacity.
        QVERIFY(look(rippleFrame(30, 0).toImage()).maxAlpha < 200);
        QVERIFY(look(rippleFrame(30, 0).toImage()).maxAlpha > 20);
        QVERIFY(previousReach > side / 3);
        sheet.save(
            artefactPath(QStringLiteral("tst_clickripple"), QStringLiteral("ripples-30fps.png")));
    }
};

QTEST_MAIN(TestClickRipple)
#include "tst_clickripple.moc"
