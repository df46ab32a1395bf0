// Choosing the region of the capture window with the mouse (offscreen).

#include "../widgets/paintfixtures.h"
#include "logcapture.h"

#include "capture_frame/captureframe.h"
#include "capture_frame/desktopfreezer.h"
#include "core/globals.h"
#include "core/settings.h"

#include <QMouseEvent>
#include <QtTest>

using namespace PaintFixtures;

namespace {

CaptureFrame *openFrame()
{
    auto *frame = new CaptureFrame;
    frame->desktopFreezer()->setX11Grab([](const QRect &r) {
        QPixmap p(r.size());
        p.fill(QColor(0x30, 0x60, 0x90));
        return p;
    });
    frame->instantScreen();
    return frame;
}

void moveTo(QWidget *w, const QPoint &p, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

class TestCaptureFrameRegion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useMetrics(15); }
    void init()
    {
        Globals &hub = Globals::instance();
        hub.setFrameSizeLocked(false);
        hub.setLastSelectedArea(QRect(), false);
        hub.settings()->setShowLastSelectedArea(false);
        hub.settings()->setAutoSelectPainterToolEnabled(false);
    }

    void drags_data();
    void drags();
    void lockedSizeFollowsAndClickDoesNotAccept();
    void clickInsideOfferedAreaAccepts();
};

void TestCaptureFrameRegion::drags_data()
{
    QTest::addColumn<QVector<QPoint>>("path");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QRect>("whileDragging");
    QTest::addColumn<int>("modeAfter");
    QTest::addColumn<QRect>("selectionAfter");
    QTest::newRow("a region") << QVector<QPoint> {{200, 200}, {260, 230}, {400, 350}} << false
                              << QRect(QPoint(200, 200), QPoint(400, 350))
                              << int(CaptureFrame::Editing)
                              << QRect(QPoint(200, 200), QPoint(400, 350));
    QTest::newRow("ending on the anchor column")
        << QVector<QPoint> {{200, 200}, {230, 250}, {200, 260}} << false << QRect(200, 200, 1, 61)
        << int(CaptureFrame::SelectArea) << QRect();
    QTest::newRow("with Shift, square to the left")
        << QVector<QPoint> {{200, 200}, {230, 250}, {200, 260}} << true
        << QRect(QPoint(140, 200), QPoint(200, 260)) << int(CaptureFrame::Editing)
        << QRect(QPoint(140, 200), QPoint(200, 260));
    QTest::newRow("too small") << QVector<QPoint> {{200, 200}, {205, 204}, {208, 260}} << false
                               << QRect(QPoint(200, 200), QPoint(208, 260))
                               << int(CaptureFrame::SelectArea) << QRect();
}

void TestCaptureFrameRegion::drags()
{
    QFETCH(QVector<QPoint>, path);
    QFETCH(bool, shift);
    QFETCH(QRect, whileDragging);
    QFETCH(int, modeAfter);
    QFETCH(QRect, selectionAfter);
    LogCapture log;
    CaptureFrame *frame = openFrame();
    QPointer<CaptureFrame> guard(frame);
    QVERIFY(frame->isVisible());
    QTest::mousePress(frame, Qt::LeftButton, {}, path.first());
    if (shift)
        QTest::keyPress(frame, Qt::Key_Shift, Qt::ShiftModifier);
    for (int i = 1; i < path.size(); ++i)
        moveTo(frame, path[i]);
    QCOMPARE(frame->mode(), int(CaptureFrame::DragArea));
    QCOMPARE(frame->selection(), whileDragging);
    QTest::mouseRelease(frame, Qt::LeftButton, {}, path.last());
    QCOMPARE(frame->mode(), modeAfter);
    QCOMPARE(frame->selection(), selectionAfter);
    if (modeAfter == CaptureFrame::SelectArea)
        QVERIFY(log.contains(QStringLiteral("has dimension smaller than %1").arg(px11)));
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

void TestCaptureFrameRegion::lockedSizeFollowsAndClickDoesNotAccept()
{
    Globals &hub = Globals::instance();
    hub.setFrameSizeLocked(true);
    hub.setLockedFrameSize(QSize(120, 90));
    CaptureFrame *frame = openFrame();
    QPointer<CaptureFrame> guard(frame);
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(300, 300));
    QCOMPARE(frame->selection(), QRect(300, 300, 120, 90));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(300, 300));
    QCOMPARE(frame->mode(), int(CaptureFrame::SelectArea));
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

void TestCaptureFrameRegion::clickInsideOfferedAreaAccepts()
{
    Globals &hub = Globals::instance();
    hub.settings()->setShowLastSelectedArea(true);
    hub.setLastSelectedArea(QRect(100, 100, 300, 200), false);
    CaptureFrame *frame = openFrame();
    QPointer<CaptureFrame> guard(frame);
    QCOMPARE(frame->selection(), QRect(100, 100, 300, 200));
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(200, 200));
    QCOMPARE(frame->mode(), int(CaptureFrame::Editing));
    QCOMPARE(frame->selection(), QRect(100, 100, 300, 200));
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

QTEST_MAIN(TestCaptureFrameRegion)
#include "tst_captureframeregion.moc"
