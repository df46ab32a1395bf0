#include "platform/widgets/busyspinner.h"

#include <QImage>
#include <QTest>
#include <QTimer>

namespace {

QImage shot(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// How many pixels of the spinner differ between two pictures.
int differences(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

} // namespace

class TestBusySpinner : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void startAndStop_data();
    void startAndStop();
    void turnsOnlyWhileSpinning();
    void drawsTheRing();
};

void TestBusySpinner::geometry_data()
{
    QTest::addColumn<int>("inner");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("side");
    QTest::newRow("button of 40") << 5 << 6 << 1 << 23;
    QTest::newRow("large") << 10 << 10 << 2 << 42;
    QTest::newRow("width below 1 is 1") << 3 << 4 << 0 << 15;
}

void TestBusySpinner::geometry()
{
    QFETCH(int, inner);
    QFETCH(int, length);
    QFETCH(int, width);
    QFETCH(int, side);
    QWidget parent;
    parent.resize(200, 41);
    BusySpinner spinner(&parent);
    spinner.setInnerRadius(inner);
    spinner.setLineLength(length);
    spinner.setLineWidth(width);
    QCOMPARE(spinner.innerRadius(), inner);
    QCOMPARE(spinner.lineLength(), length);
    QCOMPARE(spinner.lineWidth(), qMax(1, width));
    QCOMPARE(spinner.size(), QSize(side, side));
    // Centred on the parent.
    QCOMPARE(spinner.geometry().center().x(), (200 - side) / 2 + (side - 1) / 2);
    QVERIFY(qAbs(spinner.geometry().center().y() - 20) <= 1);
}

void TestBusySpinner::startAndStop_data()
{
    QTest::addColumn<bool>("disableParent");
    QTest::addColumn<bool>("enabledBefore");
    QTest::addColumn<bool>("enabledWhileSpinning");
    QTest::addColumn<bool>("enabledAfter");
    QTest::newRow("disables its parent") << true << true << false << true;
    QTest::newRow("enables a disabled parent at the stop") << true << false << false << true;
    QTest::newRow("leaves the parent alone") << false << true << true << true;
}

void TestBusySpinner::startAndStop()
{
    QFETCH(bool, disableParent);
    QFETCH(bool, enabledBefore);
    QFETCH(bool, enabledWhileSpinning);
    QFETCH(bool, enabledAfter);

    QWidget parent;
    parent.resize(100, 40);
    parent.setEnabled(enabledBefore);
    parent.show();
    BusySpinner spinner(&parent, true, disableParent);
    QVERIFY(!spinner.isSpinning());
    QVERIFY(spinner.isHidden());

    spinner.start();
    QVERIFY(spinner.isSpinning());
    QVERIFY(!spinner.isHidden());
    QCOMPARE(parent.isEnabled(), enabledWhileSpinning);
    spinner.start(); // a second start changes nothing
    QVERIFY(spinner.isSpinning());

    spinner.stop();
    QVERIFY(!spinner.isSpinning());
    QVERIFY(spinner.isHidden());
    QCOMPARE(parent.isEnabled(), enabledAfter);
}

void TestBusySpinner::turnsOnlyWhileSpinning()
{
    QWidget parent;
    parent.resize(100, 40);
    parent.show();
    BusySpinner spinner(&parent);
    spinner.setInnerRadius(10);
    spinner.setLineLength(10);
    spinner.setLineWidth(3);
    // No timer of the spinner runs while it is idle.
    QCOMPARE(spinner.findChildren<QTimer *>().size(), 0);
    QTest::qWait(3 * spinner.stepInterval());
    const QImage idle = shot(&spinner);

    spinner.start();
    const QImage first = shot(&spinner);
    QVERIFY(QTest::qWaitFor([&] { return differences(shot(&spinner), first) > 0; }, 2000));

    spinner.stop();
    spinner.show(); // only to take pictures of it
    const QImage stopped = shot(&spinner);
    QTest::qWait(3 * spinner.stepInterval());
    QCOMPARE(differences(shot(&spinner), stopped), 0);
    QVERIFY(idle.size() == stopped.size());
}

void TestBusySpinner::drawsTheRing()
{
    QWidget parent;
    parent.resize(60, 60);
    BusySpinner spinner(&parent);
    spinner.setInnerRadius(10);
    spinner.setLineLength(10);
    spinner.setLineWidth(4);
    spinner.setColor(Qt::black);
    QImage image(spinner.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    spinner.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const int c = spinner.width() / 2;
    // The head line points right at step 0: dark at radius 15, white in the hole.
    QVERIFY2(image.pixelColor(c + 15, c).lightness() < 60,
             qPrintable(image.pixelColor(c + 15, c).name()));
    QCOMPARE(image.pixelColor(c, c), QColor(Qt::white));
    // Lines behind the head fade: the line just above the head is lighter
    // than the head, the one just below (the next to light up) lightest.
    const QColor behind = image.pixelColor(c + 13, c - 8);
    const QColor ahead = image.pixelColor(c + 13, c + 8);
    QVERIFY2(behind.lightness() > image.pixelColor(c + 15, c).lightness(),
             qPrintable(behind.name()));
    QVERIFY2(ahead.lightness() > behind.lightness(), qPrintable(ahead.name()));
}

QTEST_MAIN(TestBusySpinner)
#include "tst_busyspinner.moc"
