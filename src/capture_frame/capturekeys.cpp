#include "capture_frame/capturekeys.h"

#include "capture_frame/capturecanvasinput.h"
#include "capture_frame/captureshortcuts.h"
#include "capture_frame/capturestate.h"
#include "capture_frame/capturewindowops.h"
#include "capture_frame/drawer/drawer.h"
#include "capture_frame/regionselection.h"
#include "widgets/uimetrics.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

CaptureKeys::CaptureKeys(CaptureState *state, CaptureCanvasInput *canvasInput,
                         CaptureWindowOps *ops, QWidget *window, QTimer &escTimer)
    : QObject(window)
    , m_state(state)
    , m_canvasInput(canvasInput)
    , m_ops(ops)
    , m_window(window)
    , m_shortcuts(new CaptureShortcuts(window))
    , m_escTimer(escTimer)
{
    connect(m_shortcuts, &CaptureShortcuts::undoRequested, this, [this] {
        m_state->canvas()->undoStack()->undo();
        qDebug() << "CaptureFrame::undo activated";
        m_window->update();
    });
    connect(m_shortcuts, &CaptureShortcuts::redoRequested, this, [this] {
        m_state->canvas()->undoStack()->redo();
        qDebug() << "CaptureFrame::redo activated";
        m_window->update();
    });
}

void CaptureKeys::setShortcutsEnabled(bool enabled)
{
    m_shortcuts->setEnabled(enabled);
}

bool CaptureKeys::shortcutsEnabled() const
{
    return m_shortcuts->isEnabled();
}

void CaptureKeys::updateCopyShortcuts()
{
    if (m_state->mode() != CaptureState::Editing)
        return;
    // While a text is edited Ctrl+C and Ctrl+X belong to it.
    m_shortcuts->setTextEditing(m_state->textSelected()
                                && m_state->canvas()->drawingMode() == Drawer::TextTool);
}

QPoint CaptureKeys::arrowStep(int key, Qt::KeyboardModifiers modifiers) const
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
        step = m_window->logicalDpiX() * 2 / 2.5;
    else if (modifiers.testFlag(Qt::ControlModifier)
             && m_state->mode() != CaptureState::PickObjects)
        step = m_window->logicalDpiX() * 0.5 / 2.5;
    return QPoint(qRound(direction.x() * step), qRound(direction.y() * step));
}

void CaptureKeys::keyPressed(QKeyEvent *event)
{
    Drawer *canvas = m_state->canvas();
    if (!(m_state->textSelected() && canvas->drawingMode() == Drawer::NoTool))
        m_canvasInput->canvasKeyPress(event);
    const int mode = m_state->mode();
    const Drawer::DrawingMode tool = canvas->drawingMode();
    const QPoint step = arrowStep(event->key(), event->modifiers());
    if (!step.isNull()) {
        const PainterObjectSharedPtr selected = canvas->selectedObject();
        if (event->modifiers().testFlag(Qt::ShiftModifier)
            && (!selected
                || (mode == CaptureState::Editing && tool != Drawer::NoTool
                    && tool != Drawer::TextTool))) {
            qDebug() << "adjusting tool size";
            const bool down = event->key() == Qt::Key_Left || event->key() == Qt::Key_Down;
            canvas->adjustToolsize(down ? -1 : 1);
        }
        if (selected
            && (mode == CaptureState::PickObjects
                || (mode == CaptureState::Editing && tool != Drawer::TextTool))) {
            qDebug() << "moving selected object";
            selected->moveBy(step.x(), step.y());
        } else if (mode == CaptureState::AreaChosen
                   || (mode == CaptureState::Editing && tool == Drawer::NoTool)) {
            qDebug() << "moving selection";
            RegionSelection &region = m_state->region();
            region.setRect(region.rect().translated(step));
        }
        m_window->update();
    }
    if (m_state->input().shiftHeld && mode == CaptureState::DragArea)
        m_ops->updateSelectionRectangle();
    if (canvas->drawingMode() == Drawer::PixelatorTool)
        m_window->update();
}

void CaptureKeys::keyReleased(QKeyEvent *event)
{
    m_canvasInput->canvasKeyRelease(event);
    if (m_state->canvas()->drawingMode() == Drawer::PixelatorTool)
        m_window->update();
}

void CaptureKeys::onGlobalKeyPressed(const QString &keySequence)
{
    if (keySequence.compare(QLatin1String("CTRL"), Qt::CaseInsensitive) == 0)
        enterPickObjects();
}

void CaptureKeys::onGlobalKeyReleased(const QString &key)
{
    if (key.compare(QLatin1String("CTRL"), Qt::CaseInsensitive) != 0
        || m_state->mode() == CaptureState::SelectArea)
        return;
    if (m_state->canvas()->drawingMode() != Drawer::NoTool)
        m_ops->updateHandleUnderCursor(m_state->cursorPos());
    if (m_state->mode() == CaptureState::PickObjects)
        leavePickObjects();
}

void CaptureKeys::leavePickObjects()
{
    m_ops->setMode(CaptureState::Editing);
    m_state->canvas()->hoverPaintedObject();
    m_state->canvas()->selectPaintedObject();
    m_canvasInput->setObjectPressed(false);
    m_ops->updateHandleUnderCursor(m_state->cursorPos());
}

void CaptureKeys::enterPickObjects()
{
    const int margin = px9 + px10;
    const Drawer::DrawingMode tool = m_state->canvas()->drawingMode();
    if (m_state->mode() == CaptureState::SelectArea || tool == Drawer::NoTool
        || tool == Drawer::TextTool || m_state->input().leftPressed)
        return;
    const QRect grown = m_state->region().rect().adjusted(-margin, -margin, margin, margin);
    if (!grown.contains(m_state->cursorPos(), true))
        return;
    m_ops->setMode(CaptureState::PickObjects);
    m_ops->updateHandleUnderCursor(m_state->cursorPos());
    if (!m_state->canvas()->selectedObject() && m_state->region().isResizeHandle())
        m_window->setCursor(Qt::SizeAllCursor);
}

bool CaptureKeys::event(QEvent *event)
{
    const int mode = m_state->mode();
    const bool tool = m_state->canvas()->drawingMode() != Drawer::NoTool;
    if (event->type() == QEvent::Wheel) {
        if (mode == CaptureState::PickObjects && m_state->input().ctrlHeld) {
            m_canvasInput->clearCtrlHeld();
            leavePickObjects();
        }
        if (m_state->mode() == CaptureState::Recording
            || (m_state->mode() == CaptureState::Editing && tool))
            m_canvasInput->canvasWheel(static_cast<QWheelEvent *>(event));
        event->accept();
        return true;
    }
    return mode == CaptureState::Editing && tool && gestureEvent(event);
}

bool CaptureKeys::gestureEvent(QEvent *event)
{
    Drawer *canvas = m_state->canvas();
    if (event->type() == QEvent::Gesture) {
        auto *gesture = static_cast<QGestureEvent *>(event);
        auto *pinch = static_cast<QPinchGesture *>(gesture->gesture(Qt::PinchGesture));
        if (!pinch)
            return false;
        if (pinch->changeFlags().testFlag(QPinchGesture::ScaleFactorChanged)) {
            qDebug() << "pinchTriggered: zoom" << pinch->scaleFactor();
            canvas->adjustToolsize(pinch->scaleFactor() > 1 ? 1 : -1);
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
        canvas->adjustToolsize(native->value() > 1 ? 1 : -1);
        event->accept();
        return true;
    }
    return false;
}

void CaptureKeys::escape()
{
    qDebug() << "CaptureFrame::onEsc";
    Drawer *canvas = m_state->canvas();
    const int mode = m_state->mode();
    if (mode == CaptureState::Editing && canvas->drawingMode() != Drawer::NoTool) {
        canvas->setDrawingMode(Drawer::NoTool);
        return;
    }
    if (!m_escTimer.isActive()) {
        if (mode == CaptureState::Recording || mode == CaptureState::Editing) {
            m_escTimer.start();
            if (mode == CaptureState::Editing) {
                m_ops->showHint(QCoreApplication::translate("CaptureFrame", "Double-ESC to exit"),
                                0, m_escTimer.interval(), 0);
                canvas->selectPaintedObject();
                m_canvasInput->setObjectPressed(false);
                m_window->update();
            }
            return;
        }
    } else if (mode == CaptureState::Recording) {
        emit recordingStopRequested();
        m_escTimer.stop();
        return;
    }
    if (mode != CaptureState::SelectArea && canvas->drawingMode() == Drawer::NoTool) {
        emit cancelRequested();
        m_ops->hideHint();
    }
    m_escTimer.stop();
}
