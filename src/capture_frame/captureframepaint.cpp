// How the capture window paints: the frozen desktop or transparency, the
// shade outside the region, its outline and handles, the recording frame,
// the annotations, the pointer label; and its cursors.

#include "capture_frame/captureframe.h"
#include "capture_frame/selectionlook.h"

#include "capture_frame/capturetoolbars.h"
#include "capture_frame/desktopfreezer.h"
#include "capture_frame/drawer/commands/addcommand.h"
#include "capture_frame/drawer/pixelatorrectangle.h"
#include "capture_frame/inputframesizelocker.h"
#include "core/globals.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QPaintEvent>
#include <QPainter>

namespace {

const QColor kShade(0, 0, 0, 100);
const QColor kOfferedInside(0, 0, 0, 66);
const QColor kRecordingFrame(0x1d, 0x9d, 0x22);

QString selectHint()
{
    return CaptureFrame::tr("Click and drag to select area");
}

} // namespace

QRect CaptureFrame::outline() const
{
    return m_region.outline();
}

bool CaptureFrame::cursorInsideSelection() const
{
    return m_region.rect().contains(m_cursorPos);
}

QVector<QRect> CaptureFrame::shadeRects(const QSize &size, const QRect &o)
{
    return SelectionLook::shadeRects(size, o);
}

void CaptureFrame::shadeOutside(QPainter *painter)
{
    if (m_mode == AreaChosen && m_countdownRunning)
        return;
    // Without a region the whole window is shaded.
    SelectionLook::paintShade(painter, size(), m_region.rect().isNull() ? QRect() : outline());
    painter->save();
    if (m_mode == AreaChosen)
        // Almost invisible, so that the window still gets the pointer there.
        painter->fillRect(outline(), QColor(0, 0, 0, 1));
    painter->restore();
}

void CaptureFrame::paintSelectionBorder(QPainter *painter)
{
    SelectionLook::paintBorder(painter, outline());
}

void CaptureFrame::paintSelectionHandles(QPainter *painter)
{
    SelectionLook::paintHandles(painter, outline());
}

void CaptureFrame::paintRecordingFrame(QPainter *painter)
{
    if (m_mode == DragArea) {
        updateSelectionRectangle();
        placeSizeInput();
    } else if ((m_mode == AreaChosen || m_mode == PickObjects) && m_leftPressed
               && m_region.handle() != 0) {
        m_region.setRect(selectionForPointer(m_cursorPos));
    }
    if (m_mode == Recording || (m_mode == AreaChosen && m_countdownRunning)) {
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(kRecordingFrame, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawRect(outline());
        painter->restore();
    }
}

QRect CaptureFrame::labelTextRect(const QPoint &point, const QString &text, double scale) const
{
    return SelectionLook::labelTextRect(point, text, scale);
}

void CaptureFrame::drawLabel(QPainter *painter, const QPoint &point, const QString &text,
                             double scale)
{
    SelectionLook::drawLabel(painter, point, text, scale);
}

QRect CaptureFrame::handleRect(const QPoint &centre, double scale)
{
    const QRect own = Drawer::handleRect(centre, scale);
    if (m_mode != SelectArea)
        return own;
    return own.united(SelectionLook::hintArea(centre, selectHint(), scale));
}

void CaptureFrame::paintFrame(QPainter *painter)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->save();
    if (m_mode == Recording || (isVideo() && m_seeThrough)) {
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        painter->fillRect(rect(), Qt::transparent);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        if (size() != m_freezer->picture().size() / m_freezer->picture().devicePixelRatio())
            painter->fillRect(rect(), Qt::black);
        painter->drawPixmap(0, 0, m_freezer->picture());
    }

    if (m_mode == SelectArea) {
        shadeOutside(painter);
        painter->fillRect(m_region.rect(), cursorInsideSelection() ? kOfferedInside : kShade);
    } else if (m_mode != Recording) {
        shadeOutside(painter);
    }
    if (m_mode == SelectArea || m_mode == DragArea)
        paintSelectionBorder(painter);
    paintRecordingFrame(painter);

    bool handlesDrawn = false;
    if (m_mode != Recording) {
        Drawer::paintFrame(painter);
        const bool noTool = m_drawingMode == NoTool;
        if (((m_mode == Editing && noTool) || m_mode == AreaChosen || m_mode == PickObjects)
            && !m_renderingToCache) {
            placeSizeInput();
            paintSelectionHandles(painter);
            handlesDrawn = true;
        } else if (m_mode == Editing) {
            paintSelectionBorder(painter);
        } else if (m_mode == SelectArea) {
            placeSizeInput();
            drawLabel(painter, m_cursorPos + QPoint(25, -25), selectHint(), 1);
        }
    }
    if (m_mode != SelectArea && !handlesDrawn) {
        if (m_toolBars->sizeInput()->isVisible()
            && !(m_mode == DragArea && m_drawingMode == NoTool))
            m_toolBars->sizeInput()->hide();
        else if (sizeLocked())
            m_region.setRect(QRect(m_region.rect().topLeft(), lockedSize()));
    }
    painter->restore();
    m_lastPaintedCursor = m_cursorPos;
}

void CaptureFrame::paintEvent(QPaintEvent *event)
{
    m_paintRegion = event->region();
    QPainter painter(this);
    paintFrame(&painter);
    event->accept();
    if (!isVideo() || m_mode == Recording)
        emit framePainted(m_region.rect());
}

QImage CaptureFrame::imageDisplay()
{
    qDebug() << "CaptureFrame::imageDisplay()" << size();
    return SelectionLook::frameImage(size(), [this](QPainter *painter) { paintFrame(painter); });
}

void CaptureFrame::updateCrosshairCursor()
{
    const QRect r = Drawer::handleRect(m_cursorPos, 1);
    // Away from the region, toward the outside of its nearest corner.
    const QPoint shift = m_mode == DragArea && m_region.rect().isValid()
        ? SelectionLook::crosshairShift(m_region.rect(), m_cursorPos)
        : QPoint();
    const QImage image = SelectionLook::invertedCrosshair(m_freezer->picture(), r, shift);
    setCursor(QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2));
}

void CaptureFrame::updateCursor()
{
    if (m_mode == SelectArea || m_mode == DragArea) {
        updateCrosshairCursor();
        return;
    }
    if (m_mode == Recording) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    if (m_mode == Editing && m_drawingMode == PixelatorTool && !m_ctrlHeld) {
        updateCrosshairCursor();
        return;
    }
    Drawer::updateCursor();
    if (m_mode == PickObjects)
        return;
    if (m_drawingMode == NoTool && !cursorInsideSelection() && !isCursorOverObject())
        setCursor(isVideo() && m_mode == AreaChosen ? Qt::CrossCursor : Qt::ArrowCursor);
}

void CaptureFrame::createPaintedObject()
{
    if (m_drawingMode != PixelatorTool) {
        Drawer::createPaintedObject();
        return;
    }
    QPixmap source = m_freezer->picture();
    if (size() != m_freezer->picture().size()) {
        const double dpr = devicePixelRatioF();
        source = m_freezer->picture().scaled(int(m_freezer->picture().width() / dpr),
                                             int(m_freezer->picture().height() / dpr),
                                             Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    const auto pixelator = std::make_shared<PixelatorRectangle>(
        &m_region.rect(), QRect(m_currentPoint, m_currentPoint), source.toImage(),
        m_undoStack.index());
    pushNewObject(pixelator);
}
