// The controls of the capture window offscreen: what shows in which mode,
// the context menu, the colour cycle through the tool bar, the hints and
// where the tool bar goes beside the region.

#include "../widgets/paintfixtures.h"
#include "artefacts.h"
#include "framefixture.h"
#include "shownwindow.h"

#include "capture_frame/drawer/coloredrectangle.h"
#include "capture_frame/drawer/paintedtext.h"
#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/screenshotsbuttonmenu.h"
#include "capture_frame/screenshotsview.h"
#include "capture_frame/videorecindicatorlabel.h"
#include "core/globals.h"
#include "core/settings.h"
#include "gallery/cachemanager.h"
#include "tracking/keymouseeventstracker.h"
#include "widgets/animatedlabel.h"
#include "widgets/countdownwidget.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QtTest>

using namespace PaintFixtures;

namespace {

CaptureFrame *screenshotFrame(const QRect &area)
{
    return FrameFixture::openScreenshot(area, QColor(0x40, 0x70, 0xa0), false);
}

CaptureFrame *videoFrame(const QRect &area)
{
    return FrameFixture::openVideo(area);
}

void rightClick(CaptureFrame *frame, const QPoint &p)
{
    QTest::mousePress(frame, Qt::RightButton, {}, p);
    QTest::mouseRelease(frame, Qt::RightButton, {}, p);
}

} // namespace

class TestCaptureFrameControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useMetrics(15);
        registerFonts();
        Globals::instance().settings()->setAutoSelectPainterToolEnabled(false);
        Globals::instance().settings()->setRecordingControlsPosition(3);
    }

    void visibility_data();
    void visibility();
    void contextMenu();
    void contextMenuOnlyWhenFree_data();
    void contextMenuOnlyWhenFree();
    void colourCycle();
    void toolBarDispatch();
    void doubleEscHint();
    void toolBarBesideTheRegion_data();
    void toolBarBesideTheRegion();
    void copyShortcutsWhileEditingText();
    void recentStrip();
    void recordingBarHint();
};

void TestCaptureFrameControls::visibility_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("toolBar");
    QTest::newRow("screenshot, selecting")
        << false << int(CaptureFrame::SelectArea) << false << false << false;
    QTest::newRow("screenshot, editing")
        << false << int(CaptureFrame::Editing) << false << false << true;
    QTest::newRow("video, chosen")
        << true << int(CaptureFrame::AreaChosen) << false << true << false;
    QTest::newRow("video, recording")
        << true << int(CaptureFrame::Recording) << true << false << false;
}

void TestCaptureFrameControls::visibility()
{
    QFETCH(bool, video);
    QFETCH(int, mode);
    QFETCH(bool, stop);
    QFETCH(bool, cancel);
    QFETCH(bool, toolBar);
    const QRect area(100, 100, 300, 200);
    CaptureFrame *frame = video ? videoFrame(area) : screenshotFrame(area);
    if (mode == CaptureFrame::Editing)
        FrameFixture::acceptOffered(frame);
    else if (mode == CaptureFrame::Recording)
        frame->lockForRecording();
    QCOMPARE(frame->mode(), mode);
    frame->grab(); // paints, which places the size input and the bars
    QCOMPARE(FrameFixture::part(frame, QStringLiteral("recordButton"))->isVisibleTo(frame), stop);
    QCOMPARE(FrameFixture::part<VideoRecIndicatorLabel>(frame)->isVisibleTo(frame), stop);
    QCOMPARE(FrameFixture::part<VideoRecIndicatorLabel>(frame)->isBlinking(), stop);
    QCOMPARE(
        FrameFixture::part<QPushButton>(frame, QStringLiteral("cancelButton"))->isVisibleTo(frame),
        cancel);
    QCOMPARE(FrameFixture::part<ScreenshotsButtonMenu>(frame)->isVisibleTo(frame), toolBar);
    QVERIFY(FrameFixture::part(frame, QStringLiteral("controlsWidget"))->isVisibleTo(frame));
    QString name = QString::fromLatin1(QTest::currentDataTag());
    name.replace(", ", "-").replace(' ', '-');
    frame->grab().save(artefactPath("tst_captureframecontrols", name + ".png"));
    // Position 3 puts the controls in the bottom-right corner of the screen.
    QCOMPARE(FrameFixture::part(frame, QStringLiteral("controlsWidget"))->geometry().bottomRight(),
             frame->rect().bottomRight());
    frame->closeAndReset();
    QVERIFY(!FrameFixture::part<VideoRecIndicatorLabel>(frame)->isBlinking());
    QVERIFY(!FrameFixture::part(frame, QStringLiteral("controlsWidget"))->isVisibleTo(frame));
    delete frame;
}

void TestCaptureFrameControls::contextMenu()
{
    CaptureFrame *frame = screenshotFrame(QRect(100, 100, 300, 200));
    FrameFixture::acceptOffered(frame);
    const QList<QAction *> actions
        = FrameFixture::part<QMenu>(frame, QStringLiteral("contextMenu"))->actions();
    QStringList texts;
    for (QAction *action : actions) {
        texts << action->text();
        QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
    }
    QCOMPARE(texts,
             (QStringList {"Save", "Copy to clipboard", "Share", "Rectangle", "Arrow", "Line",
                           "Text", "Draw", "Pixelator", "Cancel"}));
    QVERIFY(FrameFixture::part<QMenu>(frame, QStringLiteral("contextMenu"))
                ->windowFlags()
                .testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(FrameFixture::part<QMenu>(frame, QStringLiteral("contextMenu"))->font().pixelSize(),
             px12);

    rightClick(frame, QPoint(200, 200));
    QVERIFY(FrameFixture::part<QMenu>(frame, QStringLiteral("contextMenu"))->isVisible());
    QCOMPARE(FrameFixture::part<QMenu>(frame, QStringLiteral("contextMenu"))->pos(),
             frame->mapToGlobal(QPoint(200, 200)) - QPoint(px2, px2));
    FrameFixture::part<QMenu>(frame, QStringLiteral("contextMenu"))
        ->grab()
        .save(artefactPath("tst_captureframecontrols", "menu.png"));
    // A tool from the menu: mode 4 with that tool, the menu gone.
    auto *menu = FrameFixture::part<QMenu>(frame, QStringLiteral("contextMenu"));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    SHOWN_CLICK(ShownWindow::click(menu, menu->actionGeometry(actions.at(4)).center()));
    QCOMPARE(frame->drawingMode(), Drawer::ArrowTool);
    QVERIFY(!FrameFixture::part<QMenu>(frame, QStringLiteral("contextMenu"))->isVisible());
    // Cancel closes the window.
    QPointer<CaptureFrame> guard(frame);
    frame->setDrawingMode(Drawer::NoTool);
    rightClick(frame, QPoint(200, 200));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    SHOWN_CLICK(ShownWindow::click(menu, menu->actionGeometry(actions.last()).center()));
    QTRY_VERIFY(guard.isNull());
}

void TestCaptureFrameControls::contextMenuOnlyWhenFree_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("a tool") << "tool";
    QTest::newRow("an object selected") << "object";
    QTest::newRow("selecting") << "select";
    QTest::newRow("a video") << "video";
}

void TestCaptureFrameControls::contextMenuOnlyWhenFree()
{
    QFETCH(QString, state);
    const QRect area(100, 100, 300, 200);
    CaptureFrame *frame = state == "video" ? videoFrame(area) : screenshotFrame(area);
    if (state == "tool" || state == "object")
        FrameFixture::acceptOffered(frame);
    if (state == "tool")
        frame->setDrawingMode(Drawer::LineTool);
    if (state == "object") {
        auto object
            = PainterObjectSharedPtr(new ColoredRectangle(QRect(150, 150, 50, 40), Qt::red, 3));
        frame->appendObject(object);
        frame->selectPaintedObject(object);
    }
    // A right press drops the tool or the selection first, so only the
    // release can come with them.
    if (state == "tool" || state == "object") {
        QTest::mouseRelease(frame, Qt::RightButton, {}, QPoint(160, 150));
    } else {
        rightClick(frame, QPoint(200, 200));
    }
    QVERIFY(!FrameFixture::part<QMenu>(frame, QStringLiteral("contextMenu"))->isVisible());
    frame->closeAndReset();
    delete frame;
}

void TestCaptureFrameControls::colourCycle()
{
    Settings *settings = Globals::instance().settings();
    settings->setRectangleColor(QColor(0xda, 0, 0));
    CaptureFrame *frame = screenshotFrame(QRect(100, 100, 300, 200));
    FrameFixture::acceptOffered(frame);
    ScreenshotsButtonMenu *bar = FrameFixture::part<ScreenshotsButtonMenu>(frame);
    ScreenButton *rectangle = bar->buttons().at(ScreenshotsButtonMenu::RectangleIndex);
    QTest::mouseClick(rectangle, Qt::LeftButton);
    QCOMPARE(frame->drawingMode(), Drawer::RectangleTool);
    QVERIFY(rectangle->isChecked());
    // The active tool again: the colour look.
    QTest::mouseClick(rectangle, Qt::LeftButton);
    for (ScreenButton *button : bar->buttons())
        QCOMPARE(button->isColorState(), button->isCheckable());
    bar->grab().save(artefactPath("tst_captureframecontrols", "colour-look.png"));
    // The yellow dot: the rectangle tool draws yellow, stored in the settings.
    QTest::mouseClick(bar->buttons().at(ScreenshotsButtonMenu::LineIndex), Qt::LeftButton);
    QCOMPARE(settings->rectangleColor(), QColor(0xff, 0xeb, 0x2c));
    QCOMPARE(frame->rectangleColor(), QColor(0xff, 0xeb, 0x2c));
    QCOMPARE(frame->drawingMode(), Drawer::RectangleTool);
    for (ScreenButton *button : bar->buttons()) {
        QVERIFY(!button->isColorState());
        QCOMPARE(button->isChecked(), button == rectangle);
    }
    QVERIFY(rectangle->styleSheet().contains(QLatin1String("color: #ffeb2c;")));
    const QImage look = bar->grab().toImage();
    look.save(artefactPath("tst_captureframecontrols", "after-colour.png"));
    QVERIFY(!inkBox(look.copy(rectangle->geometry()), [](const QColor &c) {
                 return same(c, QColor(0xff, 0xeb, 0x2c), 40);
             }).isNull());
    // With no tool the colour look is not entered.
    frame->setDrawingMode(Drawer::NoTool);
    emit bar->changeToColorMode();
    QVERIFY(!rectangle->isColorState());
    frame->closeAndReset();
    delete frame;
}

void TestCaptureFrameControls::toolBarDispatch()
{
    CaptureFrame *frame = screenshotFrame(QRect(100, 100, 300, 200));
    FrameFixture::acceptOffered(frame);
    ScreenshotsButtonMenu *bar = FrameFixture::part<ScreenshotsButtonMenu>(frame);
    const QList<QPair<int, Drawer::DrawingMode>> tools {
        {0, Drawer::RectangleTool}, {1, Drawer::ArrowTool},    {2, Drawer::LineTool},
        {3, Drawer::TextTool},      {4, Drawer::PolylineTool}, {5, Drawer::PixelatorTool}};
    for (const auto &tool : tools) {
        emit bar->modeSelected(tool.first);
        QCOMPARE(frame->drawingMode(), tool.second);
        QCOMPARE(frame->mode(), int(CaptureFrame::Editing));
    }
    // Tool changes are undoable: Undo goes one back.
    emit bar->modeSelected(9);
    QCOMPARE(frame->drawingMode(), Drawer::PolylineTool);
    emit bar->modeSelected(11);
    emit bar->modeSelected(-1);
    QCOMPARE(frame->drawingMode(), Drawer::PolylineTool);
    QVERIFY(frame->isVisible());
    QPointer<CaptureFrame> guard(frame);
    emit bar->modeSelected(10);
    QTRY_VERIFY(guard.isNull());
}

void TestCaptureFrameControls::doubleEscHint()
{
    CaptureFrame *frame = screenshotFrame(QRect(100, 100, 300, 200));
    FrameFixture::acceptOffered(frame);
    emit KeyMouseEventsTracker::instance()->keyPressed(QStringLiteral("ESC"));
    AnimatedLabel *hint = FrameFixture::part<AnimatedLabel>(frame, QStringLiteral("hintLabel"));
    QVERIFY(hint->isVisibleTo(frame));
    QCOMPARE(hint->textLabel()->text(), QStringLiteral("Double-ESC to exit"));
    QCOMPARE(hint->displayInterval(), CaptureFrame::kDoubleEscMs);
    QVERIFY(hint->countdown()->isVisibleTo(hint));
    frame->grab().save(artefactPath("tst_captureframecontrols", "double-esc.png"));
    // The selection hints stay without a countdown.
    frame->closeAndReset();
    delete frame;
}

void TestCaptureFrameControls::toolBarBesideTheRegion_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QString>("where");
    // The offscreen screen is 800 x 600.
    QTest::newRow("below") << QRect(100, 100, 300, 200) << "below";
    QTest::newRow("at the bottom: inside") << QRect(100, 400, 300, 170) << "inside";
    QTest::newRow("at the right edge: shifted left") << QRect(600, 100, 150, 100) << "left";
}

void TestCaptureFrameControls::toolBarBesideTheRegion()
{
    QFETCH(QRect, area);
    QFETCH(QString, where);
    CaptureFrame *frame = screenshotFrame(area);
    FrameFixture::acceptOffered(frame);
    frame->grab();
    const QRect bar = FrameFixture::part<ScreenshotsButtonMenu>(frame)->geometry();
    QVERIFY(FrameFixture::part<ScreenshotsButtonMenu>(frame)->isVisibleTo(frame));
    if (where == "below") {
        QCOMPARE(bar.topLeft(), QPoint(area.left(), area.bottom() + px10));
    } else if (where == "inside") {
        QCOMPARE(bar.topLeft(), QPoint(area.left(), area.bottom() - bar.height() - px10));
    } else {
        // Its right end meets the last column but one.
        QCOMPARE(bar.right(), frame->width() - 2);
        QCOMPARE(bar.top(), area.bottom() + px10);
    }
    // The hint of a button under the pointer goes next to the bar.
    QWindow *window = frame->windowHandle();
    ShownWindow::movePointer(window, area.center());
    auto *tools = FrameFixture::part<ScreenshotsButtonMenu>(frame);
    SHOWN_CLICK(ShownWindow::hover(tools->buttons().at(ScreenshotsButtonMenu::SaveIndex)));
    QTRY_VERIFY(FrameFixture::part<ButtonsHints>(frame)->isVisibleTo(frame));
    QCOMPARE(FrameFixture::part<ButtonsHints>(frame)->x(), bar.x());
    frame->grab().save(
        artefactPath("tst_captureframecontrols", QStringLiteral("bar-%1.png").arg(where)));
    ShownWindow::movePointer(window, area.center());
    QTRY_VERIFY(!FrameFixture::part<ButtonsHints>(frame)->isVisibleTo(frame));
    frame->closeAndReset();
    delete frame;
}

void TestCaptureFrameControls::copyShortcutsWhileEditingText()
{
    CaptureFrame *frame = screenshotFrame(QRect(100, 100, 300, 200));
    FrameFixture::acceptOffered(frame);
    const auto shortcut = [frame](const QKeySequence &keys) {
        for (QShortcut *s : frame->findChildren<QShortcut *>())
            if (s->key() == keys)
                return s;
        return static_cast<QShortcut *>(nullptr);
    };
    QShortcut *copy = shortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    QShortcut *cut = shortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    QShortcut *save = shortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QVERIFY(copy && cut && save);
    QVERIFY(copy->isEnabled() && cut->isEnabled() && save->isEnabled());
    // A text being edited with the text tool keeps Ctrl+C and Ctrl+X.
    frame->setDrawingMode(Drawer::TextTool);
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(150, 150));
    QVERIFY(frame->selectedObject());
    QVERIFY(!copy->isEnabled());
    QVERIFY(!cut->isEnabled());
    QVERIFY(save->isEnabled());
    frame->selectPaintedObject();
    QVERIFY(copy->isEnabled() && cut->isEnabled());
    frame->lockForRecording();
    for (QShortcut *s : frame->findChildren<QShortcut *>())
        QVERIFY(!s->isEnabled());
    frame->closeAndReset();
    delete frame;
}

// The strip of recent screenshots that the pointer brings up from the bottom
// edge: centred on the screen, the thumbnail followed by the gallery tile.
void TestCaptureFrameControls::recentStrip()
{
    CacheManager *cache = Globals::instance().cacheManager();
    cache->clear();
    const QColor red(0xe0, 0x30, 0x30);
    QPixmap shot(200, 150);
    shot.fill(red);
    cache->push(shot, shot.rect());
    CaptureFrame *frame = screenshotFrame(QRect(100, 100, 300, 200));
    frame->grab();
    QVERIFY(FrameFixture::part(frame, QStringLiteral("openGallery"))->isVisibleTo(frame));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(FrameFixture::part(frame, QStringLiteral("openGallery")), &enter);
    QVERIFY(FrameFixture::part(frame, QStringLiteral("screenshotsGallery"))->isVisibleTo(frame));
    const QImage look = frame->grab().toImage();
    look.save(artefactPath("tst_captureframecontrols", "recent-strip.png"));

    ScreenshotsView *view = FrameFixture::part<ScreenshotsView>(frame);
    QCOMPARE(view->count(), 2);
    const QRect strip(view->mapTo(frame, QPoint(0, 0)), view->size());
    QVERIFY2(qAbs(strip.center().x() - frame->rect().center().x()) <= 1,
             qPrintable(QStringLiteral("strip at %1..%2").arg(strip.left()).arg(strip.right())));
    QVERIFY(strip.bottom() <= frame->height() - 1);

    const auto shown = [&](QWidget *w) {
        return look.copy(QRect(w->mapTo(frame, QPoint(0, 0)), w->size()));
    };
    QWidget *thumbnail = view->itemWidget(view->item(0));
    QVERIFY(thumbnail);
    const QImage picture = shown(thumbnail);
    QVERIFY(same(picture.pixelColor(picture.rect().center()), red, 8));
    // The tile: a dark square with a light picture and its words on it.
    auto *tile = view->findChild<QWidget *>(QStringLiteral("opengalleryButton"));
    QVERIFY(tile);
    QCOMPARE(view->itemWidget(view->item(1)), tile);
    const QImage tileLook = shown(tile);
    const QRect light = inkBox(tileLook, [](const QColor &c) { return c.lightness() > 200; });
    QVERIFY2(light.width() > tile->width() / 2, "the tile shows no picture");
    QVERIFY(same(tileLook.pixelColor(px5, tile->height() / 2), Qt::black, 40));
    frame->closeAndReset();
    delete frame;
    cache->clear();
}

// The hint of a recording-bar button shows beside that bar, under the
// region, not where the hint label was made.
void TestCaptureFrameControls::recordingBarHint()
{
    const QRect area(100, 100, 300, 200);
    CaptureFrame *frame = videoFrame(area);
    frame->grab();
    auto *bar = FrameFixture::part<RecordsButtonMenu>(frame);
    QVERIFY(bar);
    QVERIFY(bar->isVisibleTo(frame));
    ShownWindow::movePointer(frame->windowHandle(), area.center());
    SHOWN_CLICK(ShownWindow::hover(bar->microphoneButton()));
    QWidget *hint = FrameFixture::part<ButtonsHints>(frame);
    QTRY_VERIFY(hint->isVisibleTo(frame));
    QCOMPARE(hint->pos(), QPoint(area.left(), area.bottom() + bar->height() + px15));
    QVERIFY(hint->geometry().top() > bar->geometry().bottom());
    frame->grab().save(artefactPath("tst_captureframecontrols", "recording-bar-hint.png"));
    ShownWindow::movePointer(frame->windowHandle(), area.center());
    QTRY_VERIFY(!hint->isVisibleTo(frame));
    frame->closeAndReset();
    delete frame;
}

QTEST_MAIN(TestCaptureFrameControls)
#include "tst_captureframecontrols.moc"
