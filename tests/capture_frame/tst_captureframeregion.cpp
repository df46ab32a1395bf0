// Choosing the region of the capture window with the mouse (offscreen).

#include "../widgets/paintfixtures.h"
#include "framefixture.h"
#include "logcapture.h"

#include "capture_frame/captureframe.h"
#include "capture_frame/desktopfreezer.h"
#include "core/globals.h"
#include "core/settings.h"

#include <QMouseEvent>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <cstdio>

using namespace PaintFixtures;

namespace {

CaptureFrame *openFrame()
{
    auto *frame = FrameFixture::newFrame<CaptureFrame>(QColor(0x30, 0x60, 0x90));
    frame->instantScreen();
    return frame;
}

CaptureFrame *openVideoFrame(const QRect &area)
{
    return FrameFixture::openVideo(area);
}

// Walks the pointer from `from` to `to` in steps of two pixels, the way a
// real pointer reports its way.
void walk(QWidget *w, const QPoint &from, const QPoint &to, Qt::MouseButtons buttons)
{
    const QPoint d = to - from;
    const int steps = std::max(1, std::max(std::abs(d.x()), std::abs(d.y())) / 2);
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + d * i / steps;
        QMouseEvent event(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
}

// A window that keeps the hints it was asked to show.
class HintFrame : public CaptureFrame
{
public:
    using CaptureFrame::CaptureFrame;
    QStringList hints;
    int hidden = 0;

protected:
    void showHint(const QString &text, int, int, int, bool) override { hints << text; }
    void hideHint() override { ++hidden; }
};

const char *const kHintChild = "--hint-child";
const QRect kOffered(100, 100, 300, 200);

HintFrame *openHintFrame()
{
    Globals::instance().settings()->setAutoSelectPainterToolEnabled(false);
    QCursor::setPos(700, 550);
    return FrameFixture::openScreenshot<HintFrame>(kOffered, Qt::gray, false);
}

// A second process: one window, the pointer walks into the offered area;
// prints the hints it was shown, one a line.
int runHintChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    useMetrics(15);
    HintFrame *frame = openHintFrame();
    walk(frame, QPoint(700, 550), QPoint(200, 200), Qt::NoButton);
    for (const QString &hint : frame->hints)
        std::printf("%s\n", qPrintable(hint));
    delete frame;
    return 0;
}

QString childHints()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kHintChild)});
    if (!child.waitForFinished(30000) || child.exitCode() != 0)
        return QStringLiteral("child failed: ")
            + QString::fromLocal8Bit(child.readAllStandardError());
    return QString::fromLocal8Bit(child.readAllStandardOutput());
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
    void shiftSquaresAtOnceInDrag();
    void shiftLocksTheAxisOfAMove();
    void videoRegion_data();
    void videoRegion();
    void movesWhileRecording_data();
    void movesWhileRecording();
    void hintsStopAfterThreeAcrossProcesses();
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

void TestCaptureFrameRegion::shiftSquaresAtOnceInDrag()
{
    CaptureFrame *frame = openFrame();
    QPointer<CaptureFrame> guard(frame);
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(200, 200));
    moveTo(frame, QPoint(230, 220));
    moveTo(frame, QPoint(260, 230));
    QCOMPARE(frame->mode(), int(CaptureFrame::DragArea));
    QCOMPARE(frame->selection(), QRect(QPoint(200, 200), QPoint(260, 230)));
    // No move follows the key: the region is squared by the key itself.
    QTest::keyPress(frame, Qt::Key_Shift, Qt::ShiftModifier);
    QCOMPARE(frame->selection(), QRect(QPoint(200, 200), QPoint(260, 260)));
    QTest::keyRelease(frame, Qt::Key_Shift, Qt::NoModifier);
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(260, 230));
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

void TestCaptureFrameRegion::shiftLocksTheAxisOfAMove()
{
    Globals::instance().settings()->setShowLastSelectedArea(true);
    Globals::instance().setLastSelectedArea(kOffered, false);
    CaptureFrame *frame = openFrame();
    QPointer<CaptureFrame> guard(frame);
    FrameFixture::acceptOffered(frame);
    QCOMPARE(frame->mode(), int(CaptureFrame::Editing));

    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::keyPress(frame, Qt::Key_Shift, Qt::ShiftModifier);
    walk(frame, QPoint(200, 200), QPoint(260, 210), Qt::LeftButton);
    // Mostly to the right: locked to the horizontal axis.
    QCOMPARE(frame->selection(), kOffered.translated(60, 0));
    QCOMPARE(frame->cursor().shape(), Qt::SizeHorCursor);
    // Shift let go while dragging: the region takes the pointer's place.
    QTest::keyRelease(frame, Qt::Key_Shift, Qt::NoModifier);
    QCOMPARE(frame->selection(), kOffered.translated(60, 10));
    QTest::keyPress(frame, Qt::Key_Shift, Qt::ShiftModifier);
    QCOMPARE(frame->selection(), kOffered.translated(60, 0));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(260, 210));
    // After the release Shift no longer moves it.
    QTest::keyRelease(frame, Qt::Key_Shift, Qt::NoModifier);
    QCOMPARE(frame->selection(), kOffered.translated(60, 0));
    QTest::keyPress(frame, Qt::Key_Shift, Qt::ShiftModifier);
    QCOMPARE(frame->selection(), kOffered.translated(60, 0));
    QTest::keyRelease(frame, Qt::Key_Shift, Qt::NoModifier);

    // Mostly downward: the vertical axis.
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(250, 250));
    QTest::keyPress(frame, Qt::Key_Shift, Qt::ShiftModifier);
    walk(frame, QPoint(250, 250), QPoint(245, 300), Qt::LeftButton);
    QCOMPARE(frame->selection(), kOffered.translated(60, 50));
    QCOMPARE(frame->cursor().shape(), Qt::SizeVerCursor);
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(245, 300));
    QTest::keyRelease(frame, Qt::Key_Shift, Qt::NoModifier);
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

void TestCaptureFrameRegion::videoRegion_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("after");
    const QRect area(200, 150, 300, 200);
    QTest::newRow("dragging its inside leaves it") << QPoint(300, 250) << QPoint(380, 300) << area;
    QTest::newRow("a press outside starts a new one")
        << QPoint(600, 420) << QPoint(700, 500) << QRect(QPoint(600, 420), QPoint(700, 500));
    QTest::newRow("a too small new one brings the old back")
        << QPoint(600, 420) << QPoint(604, 500) << area;
}

void TestCaptureFrameRegion::videoRegion()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, after);
    CaptureFrame *frame = openVideoFrame(QRect(200, 150, 300, 200));
    QCOMPARE(frame->mode(), int(CaptureFrame::AreaChosen));
    moveTo(frame, from, Qt::NoButton);
    QTest::mousePress(frame, Qt::LeftButton, {}, from);
    walk(frame, from, to, Qt::LeftButton);
    QTest::mouseRelease(frame, Qt::LeftButton, {}, to);
    QCOMPARE(frame->selection(), after);
    frame->closeAndReset();
    delete frame;
}

void TestCaptureFrameRegion::movesWhileRecording_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QPoint>("grab");
    QTest::addColumn<QPoint>("travel");
    QTest::addColumn<QPoint>("moved");
    // The region is (200, 150) to (499, 349); its outline 2 px outside.
    QTest::newRow("by its left edge")
        << true << QPoint(198, 250) << QPoint(60, 40) << QPoint(60, 40);
    QTest::newRow("by its top-left corner")
        << true << QPoint(198, 148) << QPoint(-50, 30) << QPoint(-50, 30);
    QTest::newRow("not from its inside")
        << true << QPoint(300, 250) << QPoint(60, 40) << QPoint(0, 0);
    QTest::newRow("not when moving is off")
        << false << QPoint(198, 250) << QPoint(60, 40) << QPoint(0, 0);
    // The offscreen screen is 800 px wide: the region stops where it would
    // leave it.
    QTest::newRow("never off the screen")
        << true << QPoint(501, 250) << QPoint(400, 0) << QPoint(300, 0);
}

void TestCaptureFrameRegion::movesWhileRecording()
{
    QFETCH(bool, allowed);
    QFETCH(QPoint, grab);
    QFETCH(QPoint, travel);
    QFETCH(QPoint, moved);
    Globals &hub = Globals::instance();
    hub.setAllowMovingVideorecFrame(allowed);
    const QRect area(200, 150, 300, 200);
    CaptureFrame *frame = openVideoFrame(area);
    frame->lockForRecording();
    QCOMPARE(frame->mode(), int(CaptureFrame::Recording));
    moveTo(frame, grab, Qt::NoButton);
    QTest::mousePress(frame, Qt::LeftButton, {}, grab);
    walk(frame, grab, grab + travel, Qt::LeftButton);
    QTest::mouseRelease(frame, Qt::LeftButton, {}, grab + travel);
    QCOMPARE(frame->selection(), area.translated(moved));
    hub.setAllowMovingVideorecFrame(true);
    frame->closeAndReset();
    delete frame;
}

void TestCaptureFrameRegion::hintsStopAfterThreeAcrossProcesses()
{
    const QString clickNow
        = QStringLiteral("Click now to select last used area or hit ESC to cancel");
    const QString clickDrag
        = QStringLiteral("Click and drag mouse to select screenshot area or hit ESC to cancel");
    QSettings().remove(QStringLiteral("ScreenshotMode"));

    // The pointer enters the offered area four times: three hints.
    HintFrame *frame = openHintFrame();
    QCOMPARE(frame->hints, QStringList {clickDrag});
    for (int i = 0; i < 4; ++i) {
        walk(frame, QPoint(700, 550), QPoint(200, 200), Qt::NoButton);
        walk(frame, QPoint(200, 200), QPoint(700, 550), Qt::NoButton);
    }
    QCOMPARE(frame->hints.count(clickNow), 3);
    QCOMPARE(frame->hints.last(), clickDrag);
    delete frame;

    // A new process does not show it again, but still teaches the drag.
    QString seen = childHints();
    QVERIFY2(seen.contains(clickDrag) && !seen.contains(clickNow), qPrintable(seen));

    // Three accepted regions end the drag hint too.
    for (int i = 0; i < 3; ++i) {
        HintFrame *accepting = openHintFrame();
        QVERIFY(accepting->hints.contains(clickDrag));
        QTest::mouseClick(accepting, Qt::LeftButton, {}, QPoint(200, 200));
        QCOMPARE(accepting->mode(), int(CaptureFrame::Editing));
        accepting->closeAndReset();
        delete accepting;
    }
    HintFrame *quiet = openHintFrame();
    QVERIFY(quiet->hints.isEmpty());
    QVERIFY(quiet->hidden > 0);
    delete quiet;
    seen = childHints();
    QVERIFY2(seen.isEmpty(), qPrintable(seen));
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], kHintChild) == 0)
        return runHintChild(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestCaptureFrameRegion test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_captureframeregion.moc"
