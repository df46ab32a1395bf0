// How the user chooses, moves and resizes the region of the capture window
// with the mouse; drawing inside it goes to the canvas.

#include "capture_frame/captureframe.h"

#include "capture_frame/capturecontextmenu.h"
#include "capture_frame/capturerecordingpanel.h"
#include "capture_frame/capturetoolbars.h"
#include "capture_frame/desktopfreezer.h"
#include "capture_frame/inputframesizelocker.h"
#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/selectiongeometry.h"
#include "core/globals.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QMouseEvent>

namespace {

Qt::CursorShape handleCursor(int handle)
{
    switch (handle) {
    case 1:
    case 4:
        return Qt::SizeFDiagCursor;
    case 2:
    case 3:
        return Qt::SizeBDiagCursor;
    case 5:
    case 6:
        return Qt::SizeHorCursor;
    case 7:
    case 8:
        return Qt::SizeVerCursor;
    default:
        return Qt::SizeAllCursor;
    }
}

// The cursor of a whole-region move kept to an axis (0: none yet).
Qt::CursorShape axisCursor(int axis)
{
    return axis == 1 ? Qt::SizeHorCursor : axis == 2 ? Qt::SizeVerCursor : Qt::SizeAllCursor;
}

} // namespace

QPoint CaptureFrame::mappedPos(const QMouseEvent *event) const
{
    return mapFromGlobal(QPoint(qRound(event->screenPos().x()), qRound(event->screenPos().y())));
}

QRect CaptureFrame::resizedSelection(const QPoint &p)
{
    const QRect r = m_region.resizedFor(p);
    if (sizeLocked())
        return QRect(r.topLeft(), lockedSize());
    m_toolBars->sizeInput()->setEnteredSize(r.size());
    return r;
}

QRect CaptureFrame::selectionForPointer(const QPoint &p)
{
    if (m_region.handle() != RegionSelection::kWhole || !m_shiftHeld
        || (m_mode != AreaChosen && m_mode != Editing))
        return resizedSelection(p);
    const QPoint pinned = m_region.axisPinned(p);
    setCursor(axisCursor(m_region.axis()));
    return resizedSelection(pinned);
}

void CaptureFrame::onShiftKeyChanged()
{
    // Only a region drag in progress follows Shift; after its release the
    // region stays where it was put.
    if (!m_leftPressed || m_region.handle() == 0 || m_region.axis() == 0)
        return;
    if (m_shiftHeld) {
        setCursor(axisCursor(m_region.axis()));
        m_region.setRect(resizedSelection(m_region.pinnedToAxis(m_cursorPos)));
    } else {
        setCursor(Qt::SizeAllCursor);
        m_region.setRect(resizedSelection(m_cursorPos));
    }
    update();
}

void CaptureFrame::updateHandleUnderCursor(const QPoint &p)
{
    const int before = m_region.handle();
    int handle = m_spaceHeld ? 0 : m_region.edgeHandleAt(p, px9);
    if (handle != 0) {
        setCursor(handleCursor(handle));
    } else if (m_spaceHeld && outline().contains(p) && (m_mode == Editing || m_mode == PickObjects)
               && !(m_drawingMode == TextTool && m_selectedObject)) {
        setCursor(Qt::SizeAllCursor);
        handle = 9;
    } else {
        if (outline().contains(p) && !isCursorOverObject()) {
            setCursor(Qt::SizeAllCursor);
            handle = 9;
        }
        updateCursor();
    }
    // A video region is not moved by dragging its inside.
    if (isVideo() && handle == 9) {
        handle = 0;
        updateCursor();
    }
    m_region.setHandle(handle);
    if (before != handle)
        qDebug() << "corner changed from" << before << "to" << handle;
}

void CaptureFrame::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = mappedPos(event);
    m_region.resetTravel();
    m_pressedInside = outline().contains(p);
    m_pressObject = m_objectPressed ? m_selectedObject : nullptr;
    m_toolBars->sizeInput()->finishEditingOutside(p);
    if (sizeLocked() && m_mode == SelectArea)
        m_region.setRect(QRect(m_pressedInside ? m_region.rect().topLeft() : p, lockedSize()));
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = true;
        const int s = px9;
        const QWidget *bar = m_recording->bar();
        const bool onBar = bar->isVisible() && bar->geometry().adjusted(-s, -s, s, s).contains(p);
        if (isVideo() && m_mode == AreaChosen && (!m_pressedInside || m_region.handle() != 0)
            && !m_region.rect().adjusted(-s, -s, s, s).contains(p) && !onBar) {
            m_recording->bar()->hide();
            m_toolBars->sizeInput()->hide();
            m_region.startOver(p);
            setMode(SelectArea);
        }
    } else if (event->button() == Qt::RightButton) {
        m_rightPressed = true;
    }
    m_contextMenu->hide();
    toggleButtonsColorState(false);
    setCursor(Qt::ArrowCursor);

    if (m_mode == Recording) {
        m_region.press(p);
        Drawer::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton && m_drawingMode == NoTool && !m_selectedObject) {
        event->accept();
        return;
    }
    if (m_mode == Editing || m_mode == PickObjects) {
        const int handle = m_region.edgeHandleAt(p, px9);
        if (handle != 0 && m_drawingMode == NoTool) {
            selectPaintedObject();
            m_objectPressed = false;
        } else if (m_drawingMode == NoTool && !m_selectedObject && m_pressedInside) {
            setCursor(Qt::SizeAllCursor);
        }
        if (m_mode == PickObjects) {
            if (const PainterObjectSharedPtr object = objectAt(p)) {
                selectPaintedObject(object);
                m_objectPressed = true;
                m_pressPoint = p;
                m_currentPoint = p;
                grabObject(object);
            } else {
                hoverPaintedObject();
                selectPaintedObject();
                m_objectPressed = false;
            }
        } else {
            Drawer::mousePressEvent(event);
        }
    }
    if (m_mode == SelectArea && event->button() == Qt::LeftButton)
        m_pressedInSelectArea = true;
    m_region.press(p);
    event->accept();
    update();
    if (m_mode == SelectArea) {
        m_region.setAnchor(p);
    } else if (m_mode != Editing && m_mode != PickObjects) {
        updateHandleUnderCursor(m_cursorPos);
        return;
    }
    if (m_drawingMode == ArrowTool)
        updateCursor();
}

void CaptureFrame::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = mappedPos(event);
    m_region.addTravel(p - m_cursorPos);
    const QPoint previous = m_cursorPos;
    m_cursorPos = p;
    const QRect pointerArea = handleRect(previous, 1).united(handleRect(p, 1));
    switch (m_mode) {
    case SelectArea:
    case Closed:
        if (m_leftPressed) {
            setMode(DragArea);
            m_region.setRect(QRect(p, QSize(1, 1)));
            // The caption asked for this drag; it would lie over the region
            // and its size while they are drawn.
            hideHint();
        } else if (m_mode == SelectArea && !m_rightPressed) {
            updateSelectHints(false);
        }
        updateCursor();
        update();
        break;
    case DragArea:
        if (m_pressedInSelectArea) {
            m_pressedInSelectArea = false;
            updateControls();
        }
        // Painting recomputes it too; a release before the next paint must
        // see the region under the pointer.
        updateSelectionRectangle();
        updateCursor();
        update();
        break;
    case AreaChosen:
        if (m_leftPressed && m_region.handle() != 0)
            update();
        else if (!m_leftPressed && !m_rightPressed)
            updateHandleUnderCursor(p);
        if (m_countdownRunning)
            applyRecordingMask();
        break;
    case Recording:
        if (Globals::instance().allowMovingVideorecFrame()) {
            if (!m_leftPressed || m_region.handle() != RegionSelection::kWhole)
                updateHandleUnderCursor(p);
            if (m_region.isResizeHandle()) {
                setCursor(Qt::SizeAllCursor);
                if (m_leftPressed)
                    m_region.setHandle(RegionSelection::kWhole);
            }
            if (m_leftPressed && m_region.handle() == RegionSelection::kWhole) {
                if (m_region.moveByTravel()) {
                    placeToolBars();
                    applyRecordingMask();
                    update();
                }
            }
        }
        m_currentPoint = p;
        return;
    case Editing:
        moveByPointer(event);
        break;
    case PickObjects:
        if (m_leftPressed && m_selectedObject) {
            Drawer::mouseMoveEvent(event);
        } else if (!m_leftPressed && !m_rightPressed) {
            updateHandleUnderCursor(p);
            hoverPaintedObject(objectAt(p));
        }
        break;
    default:
        break;
    }
    update(pointerArea.united(m_region.rect().adjusted(-px9, -px9, px9, px9)));
    m_currentPoint = p;
    event->accept();
}

void CaptureFrame::moveByPointer(QMouseEvent *event)
{
    const QPoint p = m_cursorPos;
    if (m_drawingMode != NoTool) {
        if (m_spaceHeld && m_leftPressed && m_pressedInside && !m_selectedObject
            && m_region.handle() == RegionSelection::kWhole) {
            m_region.setRect(resizedSelection(p));
            update();
        } else {
            Drawer::mouseMoveEvent(event);
        }
        if (m_drawingMode == PixelatorTool && m_leftPressed)
            updateCursor();
        return;
    }
    if (!m_leftPressed) {
        updateHandleUnderCursor(p);
        Drawer::mouseMoveEvent(event);
        hoverPaintedObject(objectAt(p));
        return;
    }
    if (m_region.handle() != 0 && !m_selectedObject) {
        m_region.setRect(selectionForPointer(p));
        update();
    } else if (m_pressedInside && !m_selectedObject && !isCursorOverObject()) {
        m_region.setHandle(RegionSelection::kWhole);
        m_region.setRect(selectionForPointer(p));
        update();
    } else if (!m_buttonsShown) {
        Drawer::mouseMoveEvent(event);
    }
}

void CaptureFrame::checkMinimumSelection(const std::function<void()> &then)
{
    const int minimum = px11;
    const QSize before = m_region.rect().size();
    if (m_region.revertIfSmallerThan(minimum)) {
        qDebug() << "selection" << before
                 << QStringLiteral("has dimension smaller than %1").arg(minimum);
        m_toolBars->sizeInput()->setEnteredSize(m_region.rect().size().expandedTo(QSize(0, 0)));
        m_pressedInSelectArea = false;
        resetControls();
        if (!isVideo() && m_region.rect().isValid() && m_pressedInside)
            changeModeAfterRegionSelection();
        return;
    }
    if (!isVideo() && sizeLocked() && m_cursorPos == m_region.rect().topLeft()) {
        m_pressedInSelectArea = false;
        m_region.setHandle(0);
        resetControls();
        return;
    }
    then();
}

void CaptureFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = false;
        if (m_mode == DragArea) {
            // The region ends where the button came up, also when the
            // last moves were merged into the release.
            m_cursorPos = mappedPos(event);
            updateSelectionRectangle();
        }
        if (isVideo()) {
            m_region.setHandle(0);
            m_pressedInside = false;
            const QRect r = m_region.rect();
            if (std::min(r.width(), r.height()) < px11) {
                m_region.restorePrevious();
                m_toolBars->sizeInput()->setEnteredSize(
                    m_region.rect().size().expandedTo(QSize(0, 0)));
            }
        }
        switch (m_mode) {
        case Recording:
            Drawer::mouseReleaseEvent(event);
            break;
        case DragArea:
            if (!m_pressedInSelectArea || m_region.rect().isValid()) {
                checkMinimumSelection([this] {
                    if (isVideo()) {
                        update();
                        emit instantRecordRequested();
                    } else {
                        changeModeAfterRegionSelection();
                    }
                });
            } else {
                m_pressedInSelectArea = false;
                setMode(SelectArea);
            }
            break;
        case Editing:
            m_region.setHandle(0);
            Drawer::mouseReleaseEvent(event);
            break;
        case SelectArea:
            if (!isVideo() && m_pressedInside && !m_freezer->isDesktopChanged()
                && m_region.rect().isValid())
                changeModeAfterRegionSelection();
            break;
        default:
            break;
        }
        event->accept();
        update();
        updateCursor();
    } else if (event->button() == Qt::RightButton) {
        m_rightPressed = false;
        if (m_mode == Recording) {
            Drawer::mouseReleaseEvent(event);
        } else {
            if (m_mode == Editing) {
                m_region.setHandle(0);
                Drawer::mouseReleaseEvent(event);
            }
            event->accept();
            update();
            showContextMenu(QPoint(qRound(event->screenPos().x()), qRound(event->screenPos().y())));
        }
    } else {
        Drawer::mouseReleaseEvent(event);
    }

    if (m_selectedObject && m_objectPressed && m_selectedObject != m_pressObject) {
        if (m_selectedObject->movedSinceSelection()) {
            selectPaintedObject();
            m_objectPressed = false;
        }
    }
    m_pressObject = nullptr;
    if (m_mode == Editing && m_drawingMode != NoTool && m_drawingMode != TextTool && m_ctrlHeld) {
        m_ctrlHeld = false;
        Drawer::updateCursor();
    }
}
