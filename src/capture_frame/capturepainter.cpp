#include "capture_frame/capturepainter.h"

#include "capture_frame/capturecanvasinput.h"
#include "capture_frame/captureoutputs.h"
#include "capture_frame/capturerecordingpanel.h"
#include "capture_frame/capturestate.h"
#include "capture_frame/capturetoolbars.h"
#include "capture_frame/capturewindowops.h"
#include "capture_frame/desktopfreezer.h"
#include "capture_frame/drawer/drawer.h"
#include "capture_frame/inputframesizelocker.h"
#include "capture_frame/regionselection.h"
#include "capture_frame/selectionlook.h"

#include <QCoreApplication>
#include <QPainter>

namespace {

const QColor kShade(0, 0, 0, 100);
const QColor kOfferedInside(0, 0, 0, 66);
const QColor kRecordingFrame(0x1d, 0x9d, 0x22);

QString selectHint()
{
    return QCoreApplication::translate("CaptureFrame", "Click and drag to select area");
}

} // namespace

CapturePainter::CapturePainter(CaptureState *state, CaptureCanvasInput *canvasInput,
                               CaptureWindowOps *ops, QWidget *window, DesktopFreezer *freezer,
                               CaptureToolBars *toolBars, CaptureOutputs *outputs,
                               CaptureRecordingPanel *recording)
    : m_state(state)
    , m_canvasInput(canvasInput)
    , m_ops(ops)
    , m_window(window)
    , m_freezer(freezer)
    , m_toolBars(toolBars)
    , m_outputs(outputs)
    , m_recording(recording)
{ }

void CapturePainter::shadeOutside(QPainter *painter)
{
    const int mode = m_state->mode();
    if (mode == CaptureState::AreaChosen && m_recording->isCountdownRunning())
        return;
    const RegionSelection &region = m_state->region();
    // Without a region the whole window is shaded.
    SelectionLook::paintShade(painter, m_window->size(),
                              region.rect().isNull() ? QRect() : region.outline());
    painter->save();
    if (mode == CaptureState::AreaChosen)
        // Almost invisible, so that the window still gets the pointer there.
        painter->fillRect(region.outline(), QColor(0, 0, 0, 1));
    painter->restore();
}

void CapturePainter::paintRecordingFrame(QPainter *painter)
{
    const int mode = m_state->mode();
    RegionSelection &region = m_state->region();
    if (mode == CaptureState::DragArea) {
        m_ops->updateSelectionRectangle();
        m_ops->placeSizeInput();
    } else if ((mode == CaptureState::AreaChosen || mode == CaptureState::PickObjects)
               && m_state->input().leftPressed && region.handle() != 0) {
        region.setRect(m_ops->selectionForPointer(m_state->cursorPos()));
    }
    if (mode == CaptureState::Recording
        || (mode == CaptureState::AreaChosen && m_recording->isCountdownRunning())) {
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(kRecordingFrame, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawRect(region.outline());
        painter->restore();
    }
}

QRect CapturePainter::handleRect(const QRect &own, const QPoint &centre, double scale) const
{
    if (m_state->mode() != CaptureState::SelectArea)
        return own;
    return own.united(SelectionLook::hintArea(centre, selectHint(), scale));
}

void CapturePainter::paintFrame(QPainter *painter)
{
    const int mode = m_state->mode();
    const QRect window = m_window->rect();
    const QPixmap &picture = m_freezer->picture();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->save();
    if (mode == CaptureState::Recording || (m_state->isVideo() && m_seeThrough)) {
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        painter->fillRect(window, Qt::transparent);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        if (window.size() != picture.size() / picture.devicePixelRatio())
            painter->fillRect(window, Qt::black);
        painter->drawPixmap(0, 0, picture);
    }

    RegionSelection &region = m_state->region();
    const QPoint pointer = m_state->cursorPos();
    if (mode == CaptureState::SelectArea) {
        shadeOutside(painter);
        painter->fillRect(region.rect(), region.rect().contains(pointer) ? kOfferedInside : kShade);
    } else if (mode != CaptureState::Recording) {
        shadeOutside(painter);
    }
    if (mode == CaptureState::SelectArea || mode == CaptureState::DragArea)
        SelectionLook::paintBorder(painter, region.outline());
    paintRecordingFrame(painter);

    InputFrameSizeLocker *sizeInput = m_toolBars->sizeInput();
    const bool noTool = m_state->canvas()->drawingMode() == Drawer::NoTool;
    bool handlesDrawn = false;
    if (mode != CaptureState::Recording) {
        m_canvasInput->paintCanvas(painter);
        if (((mode == CaptureState::Editing && noTool) || mode == CaptureState::AreaChosen
             || mode == CaptureState::PickObjects)
            && !m_outputs->isRenderingToCache()) {
            m_ops->placeSizeInput();
            SelectionLook::paintHandles(painter, region.outline());
            handlesDrawn = true;
        } else if (mode == CaptureState::Editing) {
            SelectionLook::paintBorder(painter, region.outline());
        } else if (mode == CaptureState::SelectArea) {
            m_ops->placeSizeInput();
            SelectionLook::drawLabel(painter, pointer + QPoint(25, -25), selectHint(), 1);
        }
    }
    if (mode != CaptureState::SelectArea && !handlesDrawn) {
        if (sizeInput->isVisible() && !(mode == CaptureState::DragArea && noTool))
            sizeInput->hide();
        else if (sizeInput->isLocked())
            region.setRect(QRect(region.rect().topLeft(), sizeInput->enteredSize()));
    }
    painter->restore();
    m_lastPaintedCursor = pointer;
}

void CapturePainter::updateCrosshairCursor()
{
    const QPoint pointer = m_state->cursorPos();
    const QRect r = m_state->canvas()->Drawer::handleRect(pointer, 1);
    const QRect region = m_state->region().rect();
    // Away from the region, toward the outside of its nearest corner.
    const QPoint shift = m_state->mode() == CaptureState::DragArea && region.isValid()
        ? SelectionLook::crosshairShift(region, pointer)
        : QPoint();
    const QImage image = SelectionLook::invertedCrosshair(m_freezer->picture(), r, shift);
    m_window->setCursor(QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2));
}

void CapturePainter::updateCursor()
{
    const int mode = m_state->mode();
    const Drawer::DrawingMode tool = m_state->canvas()->drawingMode();
    if (mode == CaptureState::SelectArea || mode == CaptureState::DragArea) {
        updateCrosshairCursor();
        return;
    }
    if (mode == CaptureState::Recording) {
        m_window->setCursor(Qt::ArrowCursor);
        return;
    }
    if (mode == CaptureState::Editing && tool == Drawer::PixelatorTool
        && !m_state->input().ctrlHeld) {
        updateCrosshairCursor();
        return;
    }
    m_canvasInput->canvasCursor();
    if (mode == CaptureState::PickObjects)
        return;
    if (tool == Drawer::NoTool && !m_state->region().rect().contains(m_state->cursorPos())
        && !m_state->canvas()->isCursorOverObject())
        m_window->setCursor(m_state->isVideo() && mode == CaptureState::AreaChosen
                                ? Qt::CrossCursor
                                : Qt::ArrowCursor);
}

QPixmap CapturePainter::pixelatorSource() const
{
    const QPixmap &picture = m_freezer->picture();
    if (m_window->size() == picture.size())
        return picture;
    const double dpr = m_window->devicePixelRatioF();
    return picture.scaled(int(picture.width() / dpr), int(picture.height() / dpr),
                          Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
