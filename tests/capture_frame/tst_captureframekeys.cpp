// Keys, the global CTRL and the wheel on the capture window (offscreen).

#include "../widgets/paintfixtures.h"
#include "framefixture.h"

#include "capture_frame/captureframe.h"
#include "capture_frame/desktopfreezer.h"
#include "capture_frame/drawer/coloredrectangle.h"
#include "core/globals.h"
#include "core/settings.h"
#include "tracking/keymouseeventstracker.h"

#include <QGestureEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QShortcut>
#include <QWheelEvent>
#include <QtTest>

using namespace PaintFixtures;

namespace {

const QRect kArea(100, 100, 300, 200);

CaptureFrame *editingFrame()
{
    return FrameFixture::openScreenshot(kArea, Qt::darkCyan, true);
}

void pointerAt(CaptureFrame *frame, const QPoint &p)
{
    QMouseEvent event(QEvent::MouseMove, p, frame->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(frame, &event);
}

PainterObjectSharedPtr drawRect(CaptureFrame *frame, const QRect &r)
{
    frame->setDrawingMode(Drawer::RectangleTool);
    QTest::mousePress(frame, Qt::LeftButton, {}, r.topLeft());
    QMouseEvent move(QEvent::MouseMove, r.bottomRight(), frame->mapToGlobal(r.bottomRight()),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &move);
    QTest::mouseRelease(frame, Qt::LeftButton, {}, r.bottomRight());
    return frame->paintedObjects().last();
}

} // namespace

class TestCaptureFrameKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useMetrics(15);
        Globals::instance().settings()->setShowLastSelectedArea(true);
        Globals::instance().settings()->setAutoSelectPainterToolEnabled(false);
    }

    void arrowSteps_data();
    void arrowSteps();
    void shiftArrowsChangeToolSize();
    void arrowsMoveTheSelectedObject();
    void ctrlPicksObjects();
    void shortcutsFollowTheWindow();
    void gesturesChangeToolSize();
};

void TestCaptureFrameKeys::arrowSteps_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<double>("step");
    QTest::newRow("left") << int(Qt::Key_Left) << int(Qt::NoModifier) << -1.0;
    QTest::newRow("down") << int(Qt::Key_Down) << int(Qt::NoModifier) << 1.0;
    QTest::newRow("shift+right") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 2 / 2.5;
    QTest::newRow("ctrl+up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << -0.5 / 2.5;
}

void TestCaptureFrameKeys::arrowSteps()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(double, step);
    CaptureFrame *frame = editingFrame();
    QPointer<CaptureFrame> guard(frame);
    QCOMPARE(frame->mode(), int(CaptureFrame::Editing));
    const double dpi = frame->logicalDpiX();
    const int expected = qRound(modifiers == Qt::NoModifier ? step * px1 : step * dpi);
    QTest::keyClick(frame, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const QPoint moved = frame->selection().topLeft() - kArea.topLeft();
    const bool across = key == Qt::Key_Left || key == Qt::Key_Right;
    QCOMPARE(across ? moved.x() : moved.y(), expected);
    QCOMPARE(across ? moved.y() : moved.x(), 0);
    QCOMPARE(frame->selection().size(), kArea.size());
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

void TestCaptureFrameKeys::shiftArrowsChangeToolSize()
{
    CaptureFrame *frame = editingFrame();
    QPointer<CaptureFrame> guard(frame);
    frame->setDrawingMode(Drawer::LineTool);
    frame->setLineWidth(10);
    QTest::keyClick(frame, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(frame->lineWidth(), 12);
    QTest::keyClick(frame, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(frame->lineWidth(), 9); // trunc(12 - 2.2)
    QTest::keyClick(frame, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(frame, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(frame->selection(), kArea); // the region stays with a tool
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

void TestCaptureFrameKeys::arrowsMoveTheSelectedObject()
{
    CaptureFrame *frame = editingFrame();
    QPointer<CaptureFrame> guard(frame);
    const auto r = drawRect(frame, QRect(150, 150, 80, 60));
    frame->selectPaintedObject(r);
    const QPoint before = r->boundingRect().topLeft();
    QTest::keyClick(frame, Qt::Key_Right);
    QCOMPARE(r->boundingRect().topLeft(), before + QPoint(px1, 0));
    QCOMPARE(frame->selection(), kArea);
    // Not with the text tool.
    frame->setDrawingMode(Drawer::TextTool);
    frame->selectPaintedObject(r);
    QTest::keyClick(frame, Qt::Key_Right);
    QCOMPARE(r->boundingRect().topLeft(), before + QPoint(px1, 0));
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

void TestCaptureFrameKeys::ctrlPicksObjects()
{
    KeyMouseEventsTracker *hook = KeyMouseEventsTracker::instance();
    CaptureFrame *frame = editingFrame();
    QPointer<CaptureFrame> guard(frame);
    const auto r = drawRect(frame, QRect(150, 150, 80, 60));
    frame->setDrawingMode(Drawer::ArrowTool);
    // Outside the grown region: nothing.
    pointerAt(frame, QPoint(600, 500));
    emit hook->keyPressed(QStringLiteral("CTRL"));
    QCOMPARE(frame->mode(), int(CaptureFrame::Editing));
    emit hook->keyReleased(QStringLiteral("CTRL"));
    // Inside: mode 5, a press picks the object instead of drawing.
    pointerAt(frame, QPoint(200, 200));
    emit hook->keyPressed(QStringLiteral("ctrl"));
    QCOMPARE(frame->mode(), int(CaptureFrame::PickObjects));
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(150, 170));
    QCOMPARE(frame->selectedObject(), r);
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(150, 170));
    QCOMPARE(frame->paintedObjects().size(), 1);
    emit hook->keyReleased(QStringLiteral("CTRL"));
    QCOMPARE(frame->mode(), int(CaptureFrame::Editing));
    QVERIFY(!frame->selectedObject());
    // The wheel leaves mode 5 too.
    emit hook->keyPressed(QStringLiteral("CTRL"));
    QCOMPARE(frame->mode(), int(CaptureFrame::PickObjects));
    QWheelEvent wheel(QPointF(200, 200), frame->mapToGlobal(QPoint(200, 200)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(frame, &wheel);
    QCOMPARE(frame->mode(), int(CaptureFrame::Editing));
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

void TestCaptureFrameKeys::shortcutsFollowTheWindow()
{
    CaptureFrame *frame = editingFrame();
    QPointer<CaptureFrame> guard(frame);
    const auto enabled = [frame] {
        const auto shortcuts = frame->findChildren<QShortcut *>();
        return !shortcuts.isEmpty()
            && std::all_of(shortcuts.begin(), shortcuts.end(),
                           [](QShortcut *s) { return s->isEnabled(); });
    };
    const auto disabled = [frame] {
        const auto shortcuts = frame->findChildren<QShortcut *>();
        return std::none_of(shortcuts.begin(), shortcuts.end(),
                            [](QShortcut *s) { return s->isEnabled(); });
    };
    QVERIFY(enabled());
    frame->lockForRecording();
    QVERIFY(disabled());
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());

    CaptureFrame *second = editingFrame();
    QPointer<CaptureFrame> guard2(second);
    QVERIFY(second->findChildren<QShortcut *>().size() >= 2);
    second->closeFrame();
    const auto shortcuts = second->findChildren<QShortcut *>();
    QVERIFY(std::none_of(shortcuts.begin(), shortcuts.end(),
                         [](QShortcut *s) { return s->isEnabled(); }));
    QTRY_VERIFY(guard2.isNull());
}

void TestCaptureFrameKeys::gesturesChangeToolSize()
{
    CaptureFrame *frame = editingFrame();
    QPointer<CaptureFrame> guard(frame);
    const auto native = [frame](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, nullptr, QPointF(200, 200), QPointF(200, 200),
                                  frame->mapToGlobal(QPoint(200, 200)), value, 0, 0);
        QApplication::sendEvent(frame, &event);
    };
    const auto pinch = [frame](double scale, bool changed) {
        QPinchGesture gesture;
        gesture.setScaleFactor(scale);
        gesture.setChangeFlags(changed ? QPinchGesture::ScaleFactorChanged
                                       : QPinchGesture::ChangeFlags());
        QGestureEvent event({&gesture});
        QApplication::sendEvent(frame, &event);
    };
    // Without a tool nothing changes.
    frame->setLineWidth(10);
    native(Qt::ZoomNativeGesture, 1.5);
    QCOMPARE(frame->lineWidth(), 10);

    frame->setDrawingMode(Drawer::LineTool);
    native(Qt::ZoomNativeGesture, 1.5);
    QCOMPARE(frame->lineWidth(), 12);
    native(Qt::SmartZoomNativeGesture, 0.5);
    QCOMPARE(frame->lineWidth(), 9); // trunc(12 - 2.2)
    native(Qt::RotateNativeGesture, 2);
    QCOMPARE(frame->lineWidth(), 9);
    pinch(1.2, true);
    QCOMPARE(frame->lineWidth(), 10); // trunc(9 + 1.98)
    pinch(0.8, false);
    QCOMPARE(frame->lineWidth(), 10);
    pinch(0.8, true);
    QCOMPARE(frame->lineWidth(), 8); // trunc(10 - 2)
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

QTEST_MAIN(TestCaptureFrameKeys)
#include "tst_captureframekeys.moc"
