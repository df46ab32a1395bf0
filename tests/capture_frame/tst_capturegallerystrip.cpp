// The capture window's strip of recent screenshots on a plain host: the
// opener shows it, leaving it hides it after its delay unless the pointer
// is back over it, and both lie along the bottom of the area given.
#include "../widgets/paintfixtures.h"

#include "capture_frame/capturegallerystrip.h"
#include "capture_frame/screenshotsview.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

class TestCaptureGalleryStrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PaintFixtures::useMetrics(15); }
    void opensAndCloses_data();
    void opensAndCloses();
    void liesAlongTheBottom();
};

void TestCaptureGalleryStrip::opensAndCloses_data()
{
    QTest::addColumn<bool>("pointerBack");
    QTest::newRow("pointer gone") << false;
    QTest::newRow("pointer back over the strip") << true;
}

void TestCaptureGalleryStrip::opensAndCloses()
{
    QFETCH(bool, pointerBack);
    QWidget host;
    host.resize(800, 600);
    QPoint pointer(-1000, -1000);
    CaptureGalleryStrip strip(&host, [&pointer] { return pointer; });
    strip.place(host.rect());
    strip.opener()->show();
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(!strip.strip()->isVisible());
    QSignalSpy opened(&strip, &CaptureGalleryStrip::opened);
    QSignalSpy closed(&strip, &CaptureGalleryStrip::closed);

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(strip.opener(), &enter);
    QVERIFY(strip.strip()->isVisible());
    QCOMPARE(opened.count(), 1);

    if (pointerBack)
        pointer = strip.strip()->mapToGlobal(strip.strip()->rect().center());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(strip.strip(), &leave);
    QVERIFY(strip.strip()->isVisible()); // not before the delay
    if (pointerBack) {
        QTest::qWait(CaptureGalleryStrip::HideDelayMs * 2);
        QVERIFY(strip.strip()->isVisible());
        QCOMPARE(closed.count(), 0);
    } else {
        QVERIFY(closed.wait(CaptureGalleryStrip::HideDelayMs * 10));
        QVERIFY(!strip.strip()->isVisible());
    }
}

void TestCaptureGalleryStrip::liesAlongTheBottom()
{
    QWidget host;
    host.resize(800, 600);
    CaptureGalleryStrip strip(&host, [] { return QPoint(); });
    const QRect area(40, 20, 700, 500);
    strip.place(area);
    for (QWidget *widget : {strip.strip(), strip.opener()}) {
        QCOMPARE(widget->parentWidget(), &host);
        QCOMPARE(widget->geometry().bottom(), area.bottom());
        QCOMPARE(widget->geometry().left(), area.left());
        QCOMPARE(widget->width(), area.width());
    }
    QVERIFY(strip.opener()->height() < strip.strip()->height());
    QCOMPARE(strip.view()->parentWidget(), strip.strip());
}

QTEST_MAIN(TestCaptureGalleryStrip)
#include "tst_capturegallerystrip.moc"
