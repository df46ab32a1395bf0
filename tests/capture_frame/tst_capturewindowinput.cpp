// The recording bar's microphone list and the capture window's hints as a
// person meets them: clicks and pointer moves go to the shown window and
// find their widget as the window system's input does; keys come the way
// the window hears them, from the input hook.

#include "../widgets/paintfixtures.h"
#include "artefacts.h"
#include "framefixture.h"

#include "capture_frame/capturerunstate.h"
#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/screenbutton.h"
#include "capture_frame/screenshotsbuttonmenu.h"
#include "capture_frame/screenshotsview.h"
#include "core/capturehints.h"
#include "core/globals.h"
#include "core/settings.h"
#include "gallery/cachemanager.h"
#include "pickers/droplist.h"
#include "tracking/keymouseeventstracker.h"
#include "widgets/animatedlabel.h"

#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QWindow>
#include <QtTest>

using namespace PaintFixtures;

namespace {

const QString kTest = QStringLiteral("tst_capturewindowinput");
const QRect kArea(300, 200, 400, 300);

using FrameFixture::clickAt;
using FrameFixture::describe;
using FrameFixture::inWindow;
using FrameFixture::movePointer;

void pressEscape()
{
    emit KeyMouseEventsTracker::instance()->keyPressed(QStringLiteral("ESC"));
}

bool captionShown(const AnimatedLabel *label)
{
    return label->isVisible() && !label->textLabel()->text().isEmpty();
}

// The capture window with its children as shown.
void keepScreen(QWidget *frame, const QString &name)
{
    QVERIFY2(frame->grab().save(artefactPath(kTest, name)), qPrintable(name));
}

} // namespace

class TestCaptureWindowInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useMetrics(15);
        registerFonts();
        Settings *settings = Globals::instance().settings();
        settings->setAutoSelectPainterToolEnabled(false);
        settings->setRecordingControlsPosition(3);
        settings->setUseAudioDevice(false);
        Globals::instance().captureRunState()->setDeviceSource([] {
            using Device = RecordsButtonMenu::Device;
            return QPair<Device, QList<Device>> {Device {QStringLiteral("Desk microphone"), true},
                                                 {Device {QStringLiteral("Desk microphone"), true},
                                                  Device {QStringLiteral("Headset"), true}}};
        });
        QVERIFY(KeyMouseEventsTracker::instance());
    }
    void init()
    {
        QSettings().remove(QStringLiteral("HintSettings"));
        Globals::instance().captureHintState().resetCache();
    }

    void microphoneListOverTheBar();
    void escapeClosesTheMicrophoneList();
    void noStaleButtonHintAfterReopening();
    void noCaptionWhileDragging();
    void noObjectHintWithoutAnObject();
    void oneCaptionAtATime();
    void recentStripFromTheBottomEdge();

private:
    // A screenshot window with a region dragged through it (mode 4).
    CaptureFrame *dragRegion();
};

// The list opens over the bar and takes the clicks where it lies.
void TestCaptureWindowInput::microphoneListOverTheBar()
{
    CaptureFrame *frame = FrameFixture::openVideo(kArea);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    auto *bar = FrameFixture::part<RecordsButtonMenu>(frame);
    QVERIFY(bar && bar->isVisible());
    QWidget *mic = bar->microphoneButton();
    QWindow *window = frame->windowHandle();
    clickAt(window, inWindow(mic));
    DropMic *list = bar->microphonePopup();
    QTRY_VERIFY(list->isVisible());
    keepScreen(frame, QStringLiteral("item7-microphone-list.png"));
    // Every row of the list is on top where it overlaps the bar.
    const QRect shown(list->mapTo(frame, QPoint(0, 0)), list->size());
    const QRect barRect(bar->mapTo(frame, QPoint(0, 0)), bar->size());
    const QRect overlap = shown.intersected(barRect);
    QVERIFY2(!overlap.isEmpty(), "the list does not open at its button");
    for (const QPoint &p : {overlap.topLeft() + QPoint(2, 2), overlap.center(),
                            overlap.bottomRight() - QPoint(2, 2)}) {
        QWidget *hit = frame->childAt(p);
        QVERIFY2(hit == list || list->isAncestorOf(hit),
                 qPrintable(describe(hit) + QStringLiteral(" lies over the microphone list")));
    }
    // Choosing a row through the window takes the microphone.
    QListView *rows = list->listView();
    const QRect second = rows->visualRect(rows->model()->index(1, 0));
    clickAt(window, inWindow(rows->viewport(), second.center()));
    QTRY_VERIFY(!list->isVisible());
    QVERIFY(Globals::instance().settings()->useAudioDevice());
    Globals::instance().settings()->setUseAudioDevice(false);
    frame->closeAndReset();
    delete frame;
}

// Escape with the list open closes only the list; the next one the window.
void TestCaptureWindowInput::escapeClosesTheMicrophoneList()
{
    CaptureFrame *frame = FrameFixture::openVideo(kArea);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    auto *bar = FrameFixture::part<RecordsButtonMenu>(frame);
    QVERIFY(bar && bar->isVisible());
    clickAt(frame->windowHandle(), inWindow(bar->microphoneButton()));
    DropMic *list = bar->microphonePopup();
    QTRY_VERIFY(list->isVisible());
    pressEscape();
    QVERIFY(!list->isVisible());
    QVERIFY(frame->isVisible());
    QVERIFY(bar->isVisible());
    pressEscape();
    QTRY_VERIFY(!frame->isVisible());
    delete frame;
}

// A window closed with the pointer on a bar button shows no hint of it
// when it opens again.
void TestCaptureWindowInput::noStaleButtonHintAfterReopening()
{
    CaptureFrame *frame = FrameFixture::openVideo(kArea);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    auto *bar = FrameFixture::part<RecordsButtonMenu>(frame);
    QVERIFY(bar);
    QWidget *mic = bar->microphoneButton();
    QWidget *under = frame->childAt(inWindow(mic));
    QVERIFY2(under == mic || mic->isAncestorOf(under),
             qPrintable(describe(under) + QStringLiteral(" lies over the microphone button")));
    movePointer(frame->windowHandle(), inWindow(mic) + QPoint(0, -mic->height()));
    movePointer(frame->windowHandle(), inWindow(mic));
    QWidget *hint = FrameFixture::part<ButtonsHints>(frame);
    QTRY_VERIFY(hint->isVisible());
    pressEscape();
    QTRY_VERIFY(!frame->isVisible());

    Globals::instance().setLastSelectedArea(kArea, true);
    frame->setLastVideoArea(kArea);
    frame->instantRecord();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QTRY_VERIFY(bar->isVisible());
    keepScreen(frame, QStringLiteral("item7-reopened-no-stale-hint.png"));
    QVERIFY2(!hint->isVisible(), "the hint of the last window is still shown");
    frame->closeAndReset();
    delete frame;
}

CaptureFrame *TestCaptureWindowInput::dragRegion()
{
    CaptureFrame *frame = FrameFixture::openScreenshot(kArea, QColor(0x40, 0x70, 0xa0), false);
    if (!QTest::qWaitForWindowExposed(frame))
        return frame;
    QWindow *window = frame->windowHandle();
    // Clear of the area offered from the last time.
    const QPoint from(20, 20);
    movePointer(window, from);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 10; ++step)
        movePointer(window, from + QPoint(24 * step, 15 * step));
    keepScreen(frame, QStringLiteral("item7-hints-while-dragging.png"));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(240, 150));
    return frame;
}

// The caption that asks for the drag goes when the drag starts, not to lie
// over the region and its size while they are drawn.
void TestCaptureWindowInput::noCaptionWhileDragging()
{
    CaptureFrame *frame = FrameFixture::openScreenshot(kArea, QColor(0x40, 0x70, 0xa0), false);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QWindow *window = frame->windowHandle();
    AnimatedLabel *selectHint
        = FrameFixture::part<AnimatedLabel>(frame, QStringLiteral("hintLabel"));
    const QPoint from(20, 20);
    movePointer(window, from);
    QTRY_VERIFY(captionShown(selectHint));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 10; ++step)
        movePointer(window, from + QPoint(24 * step, 15 * step));
    QTRY_VERIFY(!captionShown(selectHint));
    QVERIFY(
        !captionShown(FrameFixture::part<AnimatedLabel>(frame, QStringLiteral("toolHintLabel"))));
    keepScreen(frame, QStringLiteral("item7-no-caption-while-dragging.png"));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(240, 150));
    frame->closeAndReset();
    delete frame;
}

// Right after a region is chosen nothing is selected: no hint speaks of a
// selected object.
void TestCaptureWindowInput::noObjectHintWithoutAnObject()
{
    CaptureFrame *frame = dragRegion();
    QTRY_VERIFY(FrameFixture::part<ScreenshotsButtonMenu>(frame)->isVisible());
    QTest::qWait(100);
    keepScreen(frame, QStringLiteral("item7-hints-after-region.png"));
    AnimatedLabel *toolHint
        = FrameFixture::part<AnimatedLabel>(frame, QStringLiteral("toolHintLabel"));
    QVERIFY2(!captionShown(toolHint)
                 || !toolHint->textLabel()->text().contains(QLatin1String("selected object")),
             qPrintable(toolHint->textLabel()->text()));
    frame->closeAndReset();
    delete frame;
}

// The two captions take one place on the screen: a tool's hint replaces
// the "Double-ESC to exit" caption instead of lying over it.
void TestCaptureWindowInput::oneCaptionAtATime()
{
    CaptureFrame *frame = dragRegion();
    QTRY_VERIFY(FrameFixture::part<ScreenshotsButtonMenu>(frame)->isVisible());
    AnimatedLabel *selectHint
        = FrameFixture::part<AnimatedLabel>(frame, QStringLiteral("hintLabel"));
    AnimatedLabel *toolHint
        = FrameFixture::part<AnimatedLabel>(frame, QStringLiteral("toolHintLabel"));
    pressEscape();
    QTRY_VERIFY(captionShown(selectHint));
    ScreenButton *rectangle = FrameFixture::part<ScreenshotsButtonMenu>(frame)->buttons().at(
        ScreenshotsButtonMenu::RectangleIndex);
    clickAt(frame->windowHandle(), inWindow(rectangle));
    QTRY_VERIFY(captionShown(toolHint));
    keepScreen(frame, QStringLiteral("item7-tool-hint.png"));
    QVERIFY2(!captionShown(selectHint),
             qPrintable(QStringLiteral("both hints: \"%1\" and \"%2\"")
                            .arg(selectHint->textLabel()->text(), toolHint->textLabel()->text())));
    frame->closeAndReset();
    delete frame;
}

// The strip of recent screenshots is reached by moving the pointer to the
// bottom edge of the screen while the area is still to be chosen; a click
// on a thumbnail reopens that screenshot.
void TestCaptureWindowInput::recentStripFromTheBottomEdge()
{
    CacheManager *cache = Globals::instance().cacheManager();
    cache->clear();
    const QColor red(0xe0, 0x30, 0x30);
    QPixmap shot(240, 160);
    shot.fill(red);
    cache->push(shot, shot.rect());
    CaptureFrame *frame = FrameFixture::openScreenshot(kArea, QColor(0x40, 0x70, 0xa0), false);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QWindow *window = frame->windowHandle();
    QWidget *strip = FrameFixture::part(frame, QStringLiteral("screenshotsGallery"));
    QVERIFY(!strip->isVisible());
    // Along the bottom edge, anywhere across the screen.
    const QPoint edge(frame->width() / 3, frame->height() - 2);
    movePointer(window, QPoint(edge.x(), edge.y() - 200));
    movePointer(window, edge);
    QTRY_VERIFY(strip->isVisible());
    keepScreen(frame, QStringLiteral("item8-recent-strip.png"));
    ScreenshotsView *view = FrameFixture::part<ScreenshotsView>(frame);
    QCOMPARE(view->count(), 2);
    QWidget *thumbnail = view->itemWidget(view->item(0));
    QVERIFY(thumbnail && thumbnail->isVisible());
    const QPoint at = inWindow(thumbnail);
    QWidget *hit = frame->childAt(at);
    QVERIFY2(hit == thumbnail || thumbnail->isAncestorOf(hit),
             qPrintable(describe(hit) + QStringLiteral(" lies over the thumbnail")));
    clickAt(window, at);
    // The screenshot is open again for editing, in the middle of the screen.
    QTRY_VERIFY(FrameFixture::part<ScreenshotsButtonMenu>(frame)->isVisible());
    QVERIFY(!strip->isVisible());
    QCOMPARE(frame->selection().size(), shot.size());
    const QImage look = frame->grab().toImage();
    look.save(artefactPath(kTest, QStringLiteral("item8-reopened.png")));
    QVERIFY(same(look.pixelColor(frame->selection().center()), red, 8));
    frame->closeAndReset();
    delete frame;
    cache->clear();
}

QTEST_MAIN(TestCaptureWindowInput)
#include "tst_capturewindowinput.moc"
