#include "capture_frame/capturepainter.h"

#include "capture_frame/capturecanvas.h"
#include "capture_frame/captureoutputs.h"
#include "capture_frame/capturerecordingpanel.h"
#include "capture_frame/capturetoolbars.h"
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

CapturePainter::CapturePainter(CaptureCanvas *canvas, QWidget *window, DesktopFreezer *freezer,
                               CaptureToolBars *toolBars, CaptureOutputs *outputs,
                               CaptureRecordingPanel *recording)
    : m_canvas(canvas)
    , m_window(window)
    , m_freezer(freezer)
    , m_toolBars(toolBars)
    , m_outputs(outputs)
    , m_recording(recording)
{ }

void CapturePainter::shadeOutside(QPainter *painter)
{
    const int mode = m_canvas->mode();
    if (mode == CaptureCanvas::AreaChosen && m_recording->isCountdownRunning())
        return;
    const RegionSelection &region = m_canvas->region();
    // Without a region the whole window is shaded.
    SelectionLook::paintShade(painter, m_window->size(),
                              region.rect().isNull() ? QRect() : region.outline());
    painter->save();
    if (mode == CaptureCanvas::AreaChosen)
        // Almost invisible, so that the window still gets the pointer there.
        painter->fillRect(region.outline(), QColor(0, 0, 0, 1));
    painter->restore();
}

void CapturePainter::paintRecordingFrame(QPainter *painter)
{
    const int mode = m_canvas->mode();
    RegionSelection &region = m_canvas->region();
    if (mode == CaptureCanvas::DragArea) {
        m_canvas->updateSelectionRectangle();
        m_canvas->placeSizeInput();
    } else if ((mode == CaptureCanvas::AreaChosen || mode == CaptureCanvas::PickObjects)
               && m_canvas->input().leftPressed && region.handle() != 0) {
        region.setRect(m_canvas->selectionForPointer(m_canvas->cursorPos()));
    }
    if (mode == CaptureCanvas::Recording
        || (mode == CaptureCanvas::AreaChosen && m_recording->isCountdownRunning())) {
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(kRecordingFrame, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawRect(region.outline());
        painter->restore();
    }
}

QRect CapturePainter::handleRect(const QRect &own, const QPoint &centre, double scale) const
{
    if (m_canvas->mode() != CaptureCanvas::SelectArea)
        return own;
    return own.united(SelectionLook::hintArea(centre, selectHint(), scale));
}

void CapturePainter::paintFrame(QPainter *painter)
{
    const int mode = m_canvas->mode();
    const QRect window = m_window->rect();
    const QPixmap &picture = m_freezer->picture();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->save();
    if (mode == CaptureCanvas::Recording || (m_canvas->isVideo() && m_seeThrough)) {
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        painter->fillRect(window, Qt::transparent);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        if (window.size() != picture.size() / picture.devicePixelRatio())
            painter->fillRect(window, Qt::black);
        painter->drawPixmap(0, 0, picture);
    }

    RegionSelection &region = m_canvas->region();
    const QPoint pointer = m_canvas->cursorPos();
    if (mode == CaptureCanvas::SelectArea) {
        shadeOutside(painter);
        painter->fillRect(region.rect(), region.rect().contains(pointer) ? kOfferedInside : kShade);
    } else if (mode != CaptureCanvas::Recording) {
        shadeOutside(painter);
    }
    if (mode == CaptureCanvas::SelectArea || mode == CaptureCanvas::DragArea)
        SelectionLook::paintBorder(painter, region.outline());
    paintRecordingFrame(painter);

    InputFrameSizeLocker *sizeInput = m_toolBars->sizeInput();
    const bool noTool = m_canvas->canvas()->drawingMode() == Drawer::NoTool;
    bool handlesDrawn = false;
    if (mode != CaptureCanvas::Recording) {
        m_canvas->paintCanvas(painter);
        if (((mode == CaptureCanvas::Editing && noTool) || mode == CaptureCanvas::AreaChosen
             || mode == CaptureCanvas::PickObjects)
            && !m_outputs->isRenderingToCache()) {
            m_canvas->placeSizeInput();
            SelectionLook::paintHandles(painter, region.outline());
            handlesDrawn = true;
        } else if (mode == CaptureCanvas::Editing) {
            SelectionLook::paintBorder(painter, region.outline());
        } else if (mode == CaptureCanvas::SelectArea) {
            m_canvas->placeSizeInput();
            SelectionLook::drawLabel(painter, pointer + QPoint(25, -25), selectHint(), 1);
        }
    }
    if (mode != CaptureCanvas::SelectArea && !handlesDrawn) {
        if (sizeInput->isVisible() && !(mode == CaptureCanvas::DragArea && noTool))
            sizeInput->hide();
        else if (sizeInput->isLocked())
            region.setRect(QRect(region.rect().topLeft(), sizeInput->enteredSize()));
    }
    painter->restore();
    m_lastPaintedCursor = pointer;
}

void CapturePainter::updateCrosshairCursor()
{
    const QPoint pointer = m_canvas->cursorPos();
    const QRect r = m_canvas->canvas()->Drawer::handleRect(pointer, 1);
    const QRect region = m_canvas->region().rect();
    // Away from the region, toward the outside of its nearest corner.
    const QPoint shift = m_canvas->mode() == CaptureCanvas::DragArea && region.isValid()
        ? SelectionLook::crosshairShift(region, pointer)
        : QPoint();
    const QImage image = SelectionLook::invertedCrosshair(m_freezer->picture(), r, shift);
    m_window->setCursor(QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2));
}

void CapturePainter::updateCursor()
{
    const int mode = m_canvas->mode();
    const Drawer::DrawingMode tool = m_canvas->canvas()->drawingMode();
    if (mode == CaptureCanvas::SelectArea || mode == CaptureCanvas::DragArea) {
        updateCrosshairCursor();
        return;
    }
    if (mode == CaptureCanvas::Recording) {
        m_window->setCursor(Qt::ArrowCursor);
        return;
    }
    if (mode == CaptureCanvas::Editing && tool == Drawer::PixelatorTool
        && !m_canvas->input().ctrlHeld) {
        updateCrosshairCursor();
        return;
    }
    m_canvas->canvasCursor();
    if (mode == CaptureCanvas::PickObjects)
        return;
    if (tool == Drawer::NoTool && !m_canvas->region().rect().contains(m_canvas->cursorPos())
        && !m_canvas->canvas()->isCursorOverObject())
        m_window->setCursor(m_canvas->isVideo() && mode == CaptureCanvas::AreaChosen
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
