// The blinking dot of a recording: shown at once, hidden after 500 ms,
// shown again after 1000 ms, blank after stop (probed on grabs).

#include "capture_frame/videorecindicatorlabel.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

QColor centre(VideoRecIndicatorLabel &label)
{
    const QImage image = label.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TestVideoRecIndicatorLabel : public QObject
{
    Q_OBJECT

private slots:
    void blinksFromStartUntilStop();
};

void TestVideoRecIndicatorLabel::blinksFromStartUntilStop()
{
    VideoRecIndicatorLabel label(15);
    QCOMPARE(label.size(), QSize(15, 15));
    QCOMPARE(label.objectName(), QStringLiteral("indicatorLabel"));
    QCOMPARE(centre(label), QColor(Qt::red)); // steady before any start
    QVERIFY(!label.isBlinking());

    QElapsedTimer clock;
    label.start();
    clock.start();
    QCOMPARE(centre(label), QColor(Qt::red));
    QTRY_VERIFY(!label.isDotVisible());
    QVERIFY2(clock.elapsed() >= 500, "hidden only after 500 ms");
    QCOMPARE(centre(label).alpha(), 0);
    QTRY_VERIFY(label.isDotVisible());
    QVERIFY2(clock.elapsed() >= 1000, "shown again only after 1000 ms");
    QCOMPARE(centre(label), QColor(Qt::red));

    label.stop();
    QVERIFY(!label.isBlinking());
    const QImage blank = label.grab().toImage();
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            QCOMPARE(blank.pixelColor(x, y).alpha(), 0);
    QTest::qWait(600);
    QVERIFY(!label.isDotVisible());
}

QTEST_MAIN(TestVideoRecIndicatorLabel)
#include "tst_videorecindicatorlabel.moc"
