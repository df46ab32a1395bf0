#include "capture_frame/capturetoolchoice.h"

#include "capture_frame/capturecaptions.h"
#include "capture_frame/capturestate.h"
#include "capture_frame/capturetoolbars.h"
#include "capture_frame/capturewindowops.h"
#include "capture_frame/drawer/drawer.h"
#include "capture_frame/screenshotsbuttonmenu.h"
#include "core/globals.h"

#include <QDebug>

CaptureToolChoice::CaptureToolChoice(CaptureState *state, CaptureWindowOps *ops,
                                     CaptureToolBars *toolBars, CaptureCaptions *captions)
    : m_state(state)
    , m_ops(ops)
    , m_toolBars(toolBars)
    , m_captions(captions)
{ }

void CaptureToolChoice::select(int tool, bool checked)
{
    m_ops->setMode(CaptureState::Editing);
    Drawer *canvas = m_state->canvas();
    canvas->changeDrawingMode(Drawer::DrawingMode(checked ? tool : Drawer::NoTool));
    canvas->updateCursor();
}

bool CaptureToolChoice::selectBarTool(int index)
{
    // The tool buttons, in the bar's order.
    static constexpr Drawer::DrawingMode tools[]
        = {Drawer::RectangleTool, Drawer::ArrowTool,    Drawer::LineTool,
           Drawer::TextTool,      Drawer::PolylineTool, Drawer::PixelatorTool};
    if (index < ScreenshotsButtonMenu::RectangleIndex
        || index > ScreenshotsButtonMenu::PixelatorIndex)
        return false;
    select(tools[index], true);
    return true;
}

void CaptureToolChoice::colorRequested()
{
    if (m_state->mode() == CaptureState::Editing
        && m_state->canvas()->drawingMode() == Drawer::NoTool)
        return;
    setColorLook(true);
}

void CaptureToolChoice::setColorLook(bool colorState)
{
    m_toolBars->setButtonsLook(colorState);
    if (!colorState)
        m_state->canvas()->updateTools();
    updateButtonStates();
}

void CaptureToolChoice::colorSelected(const QColor &color)
{
    qDebug() << "CaptureFrame::onColorSelected" << color;
    updateButtonStates();
    // Stores the colour in the settings and announces it.
    Drawer *canvas = m_state->canvas();
    if (Drawer::hasToolStyle(canvas->drawingMode()))
        canvas->setToolColor(canvas->drawingMode(), color);
    setColorLook(false);
}

void CaptureToolChoice::updateButtonStates()
{
    const Drawer::DrawingMode tool = m_state->canvas()->drawingMode();
    if (Globals::hintsEnabled(-1))
        showNextToolHint(tool);
    m_toolBars->checkToolButton(tool);
}

void CaptureToolChoice::showNextToolHint(int tool)
{
    m_captions->showNextToolHint(tool, m_state->canvas()->selectedObject() != nullptr);
}
