// Keys, the global CTRL and the wheel on the capture window: arrow steps for
// objects and the region, tool size, the pick-objects mode, undo and redo.

#include "capture_frame/captureframe.h"

#include "capture_frame/captureshortcuts.h"

#include "capture_frame/selectiongeometry.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QWheelEvent>

void CaptureFrame::createShortcuts()
{
    m_shortcuts = new CaptureShortcuts(this);
    connect(m_shortcuts, &CaptureShortcuts::copyRequested, this,
            &CaptureFrame::onScreenshotToBuffer);
    connect(m_shortcuts, &CaptureShortcuts::saveRequested, this, &CaptureFrame::onScreenshotSave);
    connect(m_shortcuts, &CaptureShortcuts::undoRequested, this, [this] {
        m_undoStack.undo();
        qDebug() << "CaptureFrame::undo activated";
        update();
    });
    connect(m_shortcuts, &CaptureShortcuts::redoRequested, this, [this] {
        m_undoStack.redo();
        qDebug() << "CaptureFrame::redo activated";
        update();
    });
}

void CaptureFrame::setShortcutsEnabled(bool enabled)
{
    if (m_shortcuts)
        m_shortcuts->setEnabled(enabled);
}

bool CaptureFrame::shortcutsEnabled() const
{
    return m_shortcuts && m_shortcuts->isEnabled();
}

void CaptureFrame::updateCopyShortcuts()
{
    if (m_mode != Editing)
        return;
    // While a text is edited Ctrl+C and Ctrl+X belong to it.
    m_shortcuts->setTextEditing(selectedText() && m_drawingMode == TextTool);
}

QPoint CaptureFrame::arrowStep(int key, Qt::KeyboardModifiers modifiers) const
{
    QPoint direction;
    switch (key) {
    case Qt::Key_Left:
        direction = QPoint(-1, 0);
        break;
    case Qt::Key_Up:
        direction = QPoint(0, -1);
        break;
    case Qt::Key_Right:
        direction = QPoint(1, 0);
        break;
    case Qt::Key_Down:
        direction = QPoint(0, 1);
        break;
    default:
        return QPoint();
    }
    double step = px1;
    if (modifiers.testFlag(Qt::ShiftModifier))
        step = logicalDpiX() * 2 / 2.5;
    else if (modifiers.testFlag(Qt::ControlModifier) && m_mode != PickObjects)
        step = logicalDpiX() * 0.5 / 2.5;
    return QPoint(qRound(direction.x() * step), qRound(direction.y() * step));
}

void CaptureFrame::keyPressEvent(QKeyEvent *event)
{
    if (!(selectedText() && m_drawingMode == NoTool))
        Drawer::keyPressEvent(event);
    const QPoint step = arrowStep(event->key(), event->modifiers());
    if (!step.isNull()) {
        if (event->modifiers().testFlag(Qt::ShiftModifier)
            && (!m_selectedObject
                || (m_mode == Editing && m_drawingMode != NoTool && m_drawingMode != TextTool))) {
            qDebug() << "adjusting tool size";
            const bool down = event->key() == Qt::Key_Left || event->key() == Qt::Key_Down;
            adjustToolsize(down ? -1 : 1);
        }
        if (m_selectedObject
            && (m_mode == PickObjects || (m_mode == Editing && m_drawingMode != TextTool))) {
            qDebug() << "moving selected object";
            m_selectedObject->moveBy(step.x(), step.y());
        } else if (m_mode == AreaChosen || (m_mode == Editing && m_drawingMode == NoTool)) {
            qDebug() << "moving selection";
            m_region.setRect(m_region.rect().translated(step));
        }
        update();
    }
    if (m_shiftHeld && m_mode == DragArea)
        updateSelectionRectangle();
    if (m_drawingMode == PixelatorTool)
        update();
}

void CaptureFrame::keyReleaseEvent(QKeyEvent *event)
{
    Drawer::keyReleaseEvent(event);
    if (m_drawingMode == PixelatorTool)
        update();
}

void CaptureFrame::onGlobalKeyReleased(const QString &key)
{
    if (key.compare(QLatin1String("CTRL"), Qt::CaseInsensitive) != 0 || m_mode == SelectArea)
        return;
    if (m_drawingMode != NoTool)
        updateHandleUnderCursor(m_cursorPos);
    if (m_mode == PickObjects)
        leavePickObjects();
}

void CaptureFrame::leavePickObjects()
{
    setMode(Editing);
    hoverPaintedObject();
    selectPaintedObject();
    m_objectPressed = false;
    updateHandleUnderCursor(m_cursorPos);
}

void CaptureFrame::enterPickObjects()
{
    const int margin = px9 + px10;
    if (m_mode == SelectArea || m_drawingMode == NoTool || m_drawingMode == TextTool
        || m_leftPressed)
        return;
    if (!m_region.rect().adjusted(-margin, -margin, margin, margin).contains(m_cursorPos, true))
        return;
    setMode(PickObjects);
    updateHandleUnderCursor(m_cursorPos);
    if (!m_selectedObject && m_region.isResizeHandle())
        setCursor(Qt::SizeAllCursor);
}

bool CaptureFrame::event(QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        if (m_mode == PickObjects && m_ctrlHeld) {
            m_ctrlHeld = false;
            leavePickObjects();
        }
        if (m_mode == Recording || (m_mode == Editing && m_drawingMode != NoTool))
            Drawer::wheelEvent(static_cast<QWheelEvent *>(event));
        event->accept();
        return true;
    }
    if (m_mode == Editing && m_drawingMode != NoTool && gestureEvent(event))
        return true;
    return Drawer::event(event);
}

bool CaptureFrame::gestureEvent(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gesture = static_cast<QGestureEvent *>(event);
        auto *pinch = static_cast<QPinchGesture *>(gesture->gesture(Qt::PinchGesture));
        if (!pinch)
            return false;
        if (pinch->changeFlags().testFlag(QPinchGesture::ScaleFactorChanged)) {
            qDebug() << "pinchTriggered: zoom" << pinch->scaleFactor();
            adjustToolsize(pinch->scaleFactor() > 1 ? 1 : -1);
        }
        gesture->accept(pinch);
        return true;
    }
    if (event->type() == QEvent::NativeGesture) {
        auto *native = static_cast<QNativeGestureEvent *>(event);
        const char *line = native->gestureType() == Qt::ZoomNativeGesture
            ? "ZoomNativeGesture: zoom"
            : native->gestureType() == Qt::SmartZoomNativeGesture ? "SmartZoomNativeGesture: zoom"
                                                                  : nullptr;
        if (!line)
            return false;
        qDebug() << line << native->value();
        adjustToolsize(native->value() > 1 ? 1 : -1);
        event->accept();
        return true;
    }
    return false;
}
