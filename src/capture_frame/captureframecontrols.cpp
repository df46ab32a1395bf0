// The controls of the capture window: the corner controls (a
// CaptureControls), the hint captions, the context menu and the screenshot
// tool bar, shown by mode and kind and placed beside the region, on the
// right screen and inside the desktop's work area.

#include "capture_frame/captureframe.h"

#include "capture_frame/capturecaptions.h"
#include "capture_frame/capturecontextmenu.h"
#include "capture_frame/capturecontrols.h"
#include "capture_frame/capturegallerystrip.h"
#include "capture_frame/captureoutputs.h"
#include "capture_frame/capturerecordingpanel.h"
#include "capture_frame/capturerunstate.h"
#include "capture_frame/capturetoolbars.h"
#include "capture_frame/controlsplacement.h"
#include "capture_frame/inputframesizelocker.h"
#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/screenshotsbuttonmenu.h"
#include "capture_frame/videorecindicatorlabel.h"
#include "core/globals.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "gallery/cachemanager.h"
#include "widgets/styledwidget.h"
#include "widgets/styledwidget2.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <cmath>

void CaptureFrame::createControls()
{
    m_controls = new CaptureControls(this, [this] { return m_mode == Recording; });
    connect(m_controls, &CaptureControls::cancelClicked, this, &CaptureFrame::onCancel);
    connect(m_controls, &CaptureControls::left, this, &CaptureFrame::updateControlsGeometry);

    m_captions = new CaptureCaptions(this, [] { return screenAt(cursorPosition()); });

    createGalleryStrip();

    connect(m_toolBars->screenshotsBar(), &ScreenshotsButtonMenu::colorSelected, this,
            &CaptureFrame::onColorSelected);
    connect(m_toolBars->screenshotsBar(), &ScreenshotsButtonMenu::changeToColorMode, this,
            &CaptureFrame::onColor);
    connect(m_toolBars->screenshotsBar(), &ScreenshotsButtonMenu::modeSelected, this,
            &CaptureFrame::onToolBarMode);
    connect(m_toolBars->screenshotsBar(), &ScreenshotsButtonMenu::showHint, this,
            &CaptureFrame::showButtonHint);
    connect(m_toolBars->screenshotsBar(), &ScreenshotsButtonMenu::hideHint, this,
            &CaptureFrame::hideButtonHint);
    connect(this, &Drawer::drawingModeChanged, this, &CaptureFrame::updateButtonStates);
    toggleButtonsVisibility(true);
}

void CaptureFrame::buildContextMenu()
{
    m_contextMenu = new CaptureContextMenu(this);
    connect(m_contextMenu, &CaptureContextMenu::saveChosen, this, &CaptureFrame::onScreenshotSave);
    connect(m_contextMenu, &CaptureContextMenu::copyChosen, this,
            &CaptureFrame::onScreenshotToBuffer);
    connect(m_contextMenu, &CaptureContextMenu::shareChosen, m_outputs,
            &CaptureOutputs::shareScreenshot);
    connect(m_contextMenu, &CaptureContextMenu::toolChosen, this, [this](int tool) {
        toggleButtonsColorState(false);
        selectTool(tool, true);
    });
    connect(m_contextMenu, &CaptureContextMenu::cancelChosen, this,
            [this] { m_controls->cancelButton()->click(); });
}

void CaptureFrame::showContextMenu(const QPoint &globalPos)
{
    if (m_drawingMode != NoTool || m_mode == SelectArea || m_selectedObject || isVideo()) {
        m_contextMenu->hide();
        return;
    }
    m_contextMenu->popup(globalPos);
}

void CaptureFrame::updateControls()
{
    updateControlsVisibility();
    updateControlsGeometry();
    update();
}

void CaptureFrame::updateControlsVisibility()
{
    using Shown = CaptureControls::Shown;
    m_controls->showFor(m_mode == Recording        ? Shown::Recording
                            : isVideo()            ? Shown::Video
                            : m_mode == SelectArea ? Shown::ScreenshotSelecting
                                                   : Shown::Screenshot);
    m_galleryStrip->opener()->setVisible(Globals::instance().cacheManager()->size() >= 1
                                         && !isVideo() && m_mode == SelectArea);
}

void CaptureFrame::onScreensChanged()
{
    m_controls->refreshWorkArea();
    m_run->dropRecordArea();
}

void CaptureFrame::updateControlsGeometry()
{
    if (!m_screen)
        m_screen = primaryScreen();
    const QRect s = screenGeometry(m_screen);
    const QRect a = m_controls->availableGeometry(
        m_screen, Globals::instance().settings()->recordingControlsPosition());
    const QRect ref = (m_mode == Recording || isVideo()) ? a : s;
    const double dpr = devicePixelRatioF();
    const auto mapped = [this, dpr](const QPoint &global) {
        const QPoint p = mapFromGlobal(global);
        return QPoint(qRound(p.x() / dpr), qRound(p.y() / dpr));
    };
    const QRect w(mapped(ref.topLeft()), ref.size());
    const QRect av(mapped(a.topLeft()), a.size());
    m_galleryStrip->place(w);
    m_controls->place(Globals::instance().settings()->recordingControlsPosition(), w, av,
                      isVideo());
}

void CaptureFrame::placeToolBars()
{
    const QRect r = m_region.rect();
    if (isVideo()) {
        m_toolBars->screenshotsBar()->hide();
        m_recording->placeRecordingBar();
        m_toolBars->placeButtonHint(r, m_recording->bar()->size());
        return;
    }
    m_toolBars->placeScreenshotsBar(r, m_mode == SelectArea,
                                    m_mode != SelectArea && m_mode != DragArea && r.isValid()
                                        && !r.isNull());
    m_toolBars->placeButtonHint(r, m_toolBars->screenshotsBar()->size());
}

void CaptureFrame::showButtonHint(const QString &hint)
{
    m_toolBars->showButtonHint(hint);
    placeToolBars();
}

void CaptureFrame::hideButtonHint()
{
    m_toolBars->hideButtonHint();
}

void CaptureFrame::onToolBarMode(int i)
{
    switch (i) {
    case ScreenshotsButtonMenu::RectangleIndex:
        onRectangle(true);
        break;
    case ScreenshotsButtonMenu::ArrowIndex:
        onArrow(true);
        break;
    case ScreenshotsButtonMenu::LineIndex:
        onLine(true);
        break;
    case ScreenshotsButtonMenu::TextIndex:
        onText(true);
        break;
    case ScreenshotsButtonMenu::DrawIndex:
        onPolyline(true);
        break;
    case ScreenshotsButtonMenu::PixelatorIndex:
        onPixelator(true);
        break;
    case ScreenshotsButtonMenu::SaveIndex:
        onScreenshotSave();
        break;
    case ScreenshotsButtonMenu::CopyIndex:
        onScreenshotToBuffer();
        break;
    case ScreenshotsButtonMenu::ShareIndex:
        m_outputs->shareScreenshot();
        break;
    case ScreenshotsButtonMenu::UndoIndex:
        m_undoStack.undo();
        update();
        break;
    case ScreenshotsButtonMenu::CloseIndex:
        m_controls->cancelButton()->click();
        break;
    default:
        break;
    }
}

void CaptureFrame::selectTool(int tool, bool checked)
{
    setMode(Editing);
    changeDrawingMode(DrawingMode(checked ? tool : NoTool));
    updateCursor();
}

void CaptureFrame::onRectangle(bool checked)
{
    selectTool(RectangleTool, checked);
}

void CaptureFrame::onArrow(bool checked)
{
    selectTool(ArrowTool, checked);
}

void CaptureFrame::onText(bool checked)
{
    selectTool(TextTool, checked);
}

void CaptureFrame::onLine(bool checked)
{
    selectTool(LineTool, checked);
}

void CaptureFrame::onPixelator(bool checked)
{
    selectTool(PixelatorTool, checked);
}

void CaptureFrame::onPolyline(bool checked)
{
    selectTool(PolylineTool, checked);
}

void CaptureFrame::onColor()
{
    if (m_mode == Editing && m_drawingMode == NoTool)
        return;
    toggleButtonsColorState(true);
}

void CaptureFrame::toggleButtonsColorState(bool colorState)
{
    m_toolBars->setButtonsLook(colorState);
    if (!colorState)
        updateTools();
    updateButtonStates();
}

void CaptureFrame::onColorSelected(const QColor &color)
{
    qDebug() << "CaptureFrame::onColorSelected" << color;
    updateButtonStates();
    // Stores the colour in the settings and announces it.
    if (hasToolStyle(m_drawingMode))
        setToolColor(m_drawingMode, color);
    toggleButtonsColorState(false);
}

void CaptureFrame::updateButtonStates()
{
    if (Globals::hintsEnabled(-1))
        showNextToolHint(m_drawingMode);
    m_toolBars->checkToolButton(m_drawingMode);
}

void CaptureFrame::showHint(const QString &text, int rollInMs, int displayMs, int rollOutMs,
                            bool countdown)
{
    m_captions->show(text, rollInMs, displayMs, rollOutMs, countdown);
}

void CaptureFrame::showToolHint(const QString &text, int rollInMs, int displayMs, int rollOutMs,
                                bool countdown)
{
    m_captions->showTool(text, rollInMs, displayMs, rollOutMs, countdown);
}

void CaptureFrame::showNextToolHint(int tool)
{
    if (m_captions->toolHintShown())
        return;
    // Without a tool the hint is about moving the selected object: it waits
    // until there is one.
    if (tool == NoTool && !selectedObject())
        return;
    const QString text = Globals::nextHintForTool(tool);
    if (!text.isEmpty())
        showToolHint(text, 300, 5000, 300, true);
}

void CaptureFrame::hideHint()
{
    m_captions->rollDown();
}
