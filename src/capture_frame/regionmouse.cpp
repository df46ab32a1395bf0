#include "capture_frame/regionmouse.h"

#include "capture_frame/capturecanvasinput.h"
#include "capture_frame/capturerecordingpanel.h"
#include "capture_frame/capturestate.h"
#include "capture_frame/capturetoolbars.h"
#include "capture_frame/capturewindowops.h"
#include "capture_frame/desktopfreezer.h"
#include "capture_frame/drawer/drawer.h"
#include "capture_frame/inputframesizelocker.h"
#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/regionselection.h"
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

RegionMouse::RegionMouse(CaptureState *state, CaptureCanvasInput *canvasInput,
                         CaptureWindowOps *ops, QWidget *window, CaptureToolBars *toolBars,
                         CaptureRecordingPanel *recording, DesktopFreezer *freezer)
    : QObject(window)
    , m_state(state)
    , m_canvasInput(canvasInput)
    , m_ops(ops)
    , m_window(window)
    , m_toolBars(toolBars)
    , m_recording(recording)
    , m_freezer(freezer)
{ }

QPoint RegionMouse::mappedPos(const QMouseEvent *event) const
{
    return m_window->mapFromGlobal(
        QPoint(qRound(event->screenPos().x()), qRound(event->screenPos().y())));
}

void RegionMouse::setSizeInput(const QSize &size)
{
    m_toolBars->sizeInput()->setEnteredSize(size.expandedTo(QSize(0, 0)));
}

QRect RegionMouse::resizedSelection(const QPoint &p)
{
    const QRect r = m_state->region().resizedFor(p);
    InputFrameSizeLocker *sizeInput = m_toolBars->sizeInput();
    if (sizeInput->isLocked())
        return QRect(r.topLeft(), sizeInput->enteredSize());
    sizeInput->setEnteredSize(r.size());
    return r;
}

QRect RegionMouse::selectionForPointer(const QPoint &p)
{
    RegionSelection &region = m_state->region();
    const int mode = m_state->mode();
    if (region.handle() != RegionSelection::kWhole || !m_state->input().shiftHeld
        || (mode != CaptureState::AreaChosen && mode != CaptureState::Editing))
        return resizedSelection(p);
    const QPoint pinned = region.axisPinned(p);
    m_window->setCursor(axisCursor(region.axis()));
    return resizedSelection(pinned);
}

void RegionMouse::onShiftKeyChanged()
{
    RegionSelection &region = m_state->region();
    const CaptureState::Input input = m_state->input();
    // Only a region drag in progress follows Shift; after its release the
    // region stays where it was put.
    if (!input.leftPressed || region.handle() == 0 || region.axis() == 0)
        return;
    if (input.shiftHeld) {
        m_window->setCursor(axisCursor(region.axis()));
        region.setRect(resizedSelection(region.pinnedToAxis(m_state->cursorPos())));
    } else {
        m_window->setCursor(Qt::SizeAllCursor);
        region.setRect(resizedSelection(m_state->cursorPos()));
    }
    m_window->update();
}

void RegionMouse::updateHandleUnderCursor(const QPoint &p)
{
    RegionSelection &region = m_state->region();
    Drawer *canvas = m_state->canvas();
    const int mode = m_state->mode();
    const bool space = m_state->input().spaceHeld;
    const int before = region.handle();
    int handle = space ? 0 : region.edgeHandleAt(p, px9);
    if (handle != 0) {
        m_window->setCursor(handleCursor(handle));
    } else if (space && region.outline().contains(p)
               && (mode == CaptureState::Editing || mode == CaptureState::PickObjects)
               && !(canvas->drawingMode() == Drawer::TextTool && canvas->selectedObject())) {
        m_window->setCursor(Qt::SizeAllCursor);
        handle = 9;
    } else {
        if (region.outline().contains(p) && !canvas->isCursorOverObject()) {
            m_window->setCursor(Qt::SizeAllCursor);
            handle = 9;
        }
        canvas->updateCursor();
    }
    // A video region is not moved by dragging its inside.
    if (m_state->isVideo() && handle == 9) {
        handle = 0;
        canvas->updateCursor();
    }
    region.setHandle(handle);
    if (before != handle)
        qDebug() << "corner changed from" << before << "to" << handle;
}

void RegionMouse::pressed(QMouseEvent *event)
{
    RegionSelection &region = m_state->region();
    Drawer *canvas = m_state->canvas();
    InputFrameSizeLocker *sizeInput = m_toolBars->sizeInput();
    const QPoint p = mappedPos(event);
    region.resetTravel();
    m_pressedInside = region.outline().contains(p);
    m_pressObject = m_state->input().objectPressed ? canvas->selectedObject() : nullptr;
    sizeInput->finishEditingOutside(p);
    if (sizeInput->isLocked() && m_state->mode() == CaptureState::SelectArea)
        region.setRect(
            QRect(m_pressedInside ? region.rect().topLeft() : p, sizeInput->enteredSize()));
    CaptureState::Input input = m_state->input();
    if (event->button() == Qt::LeftButton) {
        m_canvasInput->setButtonsPressed(true, input.rightPressed);
        const int s = px9;
        const QWidget *bar = m_recording->bar();
        const bool onBar = bar->isVisible() && bar->geometry().adjusted(-s, -s, s, s).contains(p);
        if (m_state->isVideo() && m_state->mode() == CaptureState::AreaChosen
            && (!m_pressedInside || region.handle() != 0)
            && !region.rect().adjusted(-s, -s, s, s).contains(p) && !onBar) {
            m_recording->bar()->hide();
            sizeInput->hide();
            region.startOver(p);
            m_ops->setMode(CaptureState::SelectArea);
        }
    } else if (event->button() == Qt::RightButton) {
        m_canvasInput->setButtonsPressed(input.leftPressed, true);
    }
    emit pressStarted();
    m_window->setCursor(Qt::ArrowCursor);

    const int mode = m_state->mode();
    if (mode == CaptureState::Recording) {
        region.press(p);
        m_canvasInput->canvasMousePress(event);
        return;
    }
    if (event->button() == Qt::RightButton && canvas->drawingMode() == Drawer::NoTool
        && !canvas->selectedObject()) {
        event->accept();
        return;
    }
    if (mode == CaptureState::Editing || mode == CaptureState::PickObjects) {
        const int handle = region.edgeHandleAt(p, px9);
        const bool noTool = canvas->drawingMode() == Drawer::NoTool;
        if (handle != 0 && noTool) {
            canvas->selectPaintedObject();
            m_canvasInput->setObjectPressed(false);
        } else if (noTool && !canvas->selectedObject() && m_pressedInside) {
            m_window->setCursor(Qt::SizeAllCursor);
        }
        if (mode == CaptureState::PickObjects) {
            if (const PainterObjectSharedPtr object = canvas->objectAt(p)) {
                canvas->selectPaintedObject(object);
                m_canvasInput->setObjectPressed(true);
                m_canvasInput->grabObjectAt(p);
            } else {
                canvas->hoverPaintedObject();
                canvas->selectPaintedObject();
                m_canvasInput->setObjectPressed(false);
            }
        } else {
            m_canvasInput->canvasMousePress(event);
        }
    }
    if (mode == CaptureState::SelectArea && event->button() == Qt::LeftButton)
        m_pressedInSelectArea = true;
    region.press(p);
    event->accept();
    m_window->update();
    if (mode == CaptureState::SelectArea) {
        region.setAnchor(p);
    } else if (mode != CaptureState::Editing && mode != CaptureState::PickObjects) {
        updateHandleUnderCursor(m_state->cursorPos());
        return;
    }
    if (canvas->drawingMode() == Drawer::ArrowTool)
        canvas->updateCursor();
}

void RegionMouse::moved(QMouseEvent *event)
{
    RegionSelection &region = m_state->region();
    Drawer *canvas = m_state->canvas();
    const QPoint p = mappedPos(event);
    region.addTravel(p - m_state->cursorPos());
    const QPoint previous = m_state->cursorPos();
    m_canvasInput->setCursorPos(p);
    const QRect pointerArea = canvas->handleRect(previous, 1).united(canvas->handleRect(p, 1));
    const CaptureState::Input input = m_state->input();
    switch (m_state->mode()) {
    case CaptureState::SelectArea:
    case CaptureState::Closed:
        if (input.leftPressed) {
            m_ops->setMode(CaptureState::DragArea);
            region.setRect(QRect(p, QSize(1, 1)));
            // The caption asked for this drag; it would lie over the region
            // and its size while they are drawn.
            m_ops->hideHint();
        } else if (m_state->mode() == CaptureState::SelectArea && !input.rightPressed) {
            emit hoveredWhileSelecting();
        }
        canvas->updateCursor();
        m_window->update();
        break;
    case CaptureState::DragArea:
        if (m_pressedInSelectArea) {
            m_pressedInSelectArea = false;
            m_ops->updateControls();
        }
        // Painting recomputes it too; a release before the next paint must
        // see the region under the pointer.
        m_ops->updateSelectionRectangle();
        canvas->updateCursor();
        m_window->update();
        break;
    case CaptureState::AreaChosen:
        if (input.leftPressed && region.handle() != 0)
            m_window->update();
        else if (!input.leftPressed && !input.rightPressed)
            updateHandleUnderCursor(p);
        if (m_recording->isCountdownRunning())
            m_ops->applyRecordingMask();
        break;
    case CaptureState::Recording:
        if (Globals::instance().allowMovingVideorecFrame()) {
            if (!input.leftPressed || region.handle() != RegionSelection::kWhole)
                updateHandleUnderCursor(p);
            if (region.isResizeHandle()) {
                m_window->setCursor(Qt::SizeAllCursor);
                if (input.leftPressed)
                    region.setHandle(RegionSelection::kWhole);
            }
            if (input.leftPressed && region.handle() == RegionSelection::kWhole) {
                if (region.moveByTravel()) {
                    m_ops->placeToolBars();
                    m_ops->applyRecordingMask();
                    m_window->update();
                }
            }
        }
        m_canvasInput->setCanvasPoint(p);
        return;
    case CaptureState::Editing:
        moveByPointer(event);
        break;
    case CaptureState::PickObjects:
        if (input.leftPressed && canvas->selectedObject()) {
            m_canvasInput->canvasMouseMove(event);
        } else if (!input.leftPressed && !input.rightPressed) {
            updateHandleUnderCursor(p);
            canvas->hoverPaintedObject(canvas->objectAt(p));
        }
        break;
    default:
        break;
    }
    updateRegions(pointerArea);
    m_canvasInput->setCanvasPoint(p);
    event->accept();
}

void RegionMouse::updateRegions(const QRect &pointerArea)
{
    const QRect r = m_state->region().rect();
    m_window->update(pointerArea.united(r.adjusted(-px9, -px9, px9, px9)));
}

void RegionMouse::moveByPointer(QMouseEvent *event)
{
    RegionSelection &region = m_state->region();
    Drawer *canvas = m_state->canvas();
    const QPoint p = m_state->cursorPos();
    const CaptureState::Input input = m_state->input();
    if (canvas->drawingMode() != Drawer::NoTool) {
        if (input.spaceHeld && input.leftPressed && m_pressedInside && !canvas->selectedObject()
            && region.handle() == RegionSelection::kWhole) {
            region.setRect(resizedSelection(p));
            m_window->update();
        } else {
            m_canvasInput->canvasMouseMove(event);
        }
        if (canvas->drawingMode() == Drawer::PixelatorTool && input.leftPressed)
            canvas->updateCursor();
        return;
    }
    if (!input.leftPressed) {
        updateHandleUnderCursor(p);
        m_canvasInput->canvasMouseMove(event);
        canvas->hoverPaintedObject(canvas->objectAt(p));
        return;
    }
    if (region.handle() != 0 && !canvas->selectedObject()) {
        region.setRect(selectionForPointer(p));
        m_window->update();
    } else if (m_pressedInside && !canvas->selectedObject() && !canvas->isCursorOverObject()) {
        region.setHandle(RegionSelection::kWhole);
        region.setRect(selectionForPointer(p));
        m_window->update();
    } else if (!m_state->buttonsShown()) {
        m_canvasInput->canvasMouseMove(event);
    }
}

void RegionMouse::checkMinimumSelection(const std::function<void()> &then)
{
    RegionSelection &region = m_state->region();
    InputFrameSizeLocker *sizeInput = m_toolBars->sizeInput();
    const int minimum = px11;
    const QSize before = region.rect().size();
    if (region.revertIfSmallerThan(minimum)) {
        qDebug() << "selection" << before
                 << QStringLiteral("has dimension smaller than %1").arg(minimum);
        setSizeInput(region.rect().size());
        m_pressedInSelectArea = false;
        m_ops->resetControls();
        if (!m_state->isVideo() && region.rect().isValid() && m_pressedInside)
            m_ops->changeModeAfterRegionSelection();
        return;
    }
    if (!m_state->isVideo() && sizeInput->isLocked()
        && m_state->cursorPos() == region.rect().topLeft()) {
        m_pressedInSelectArea = false;
        region.setHandle(0);
        m_ops->resetControls();
        return;
    }
    then();
}

void RegionMouse::released(QMouseEvent *event)
{
    RegionSelection &region = m_state->region();
    Drawer *canvas = m_state->canvas();
    const CaptureState::Input input = m_state->input();
    if (event->button() == Qt::LeftButton) {
        m_canvasInput->setButtonsPressed(false, input.rightPressed);
        if (m_state->mode() == CaptureState::DragArea) {
            // The region ends where the button came up, also when the
            // last moves were merged into the release.
            m_canvasInput->setCursorPos(mappedPos(event));
            m_ops->updateSelectionRectangle();
        }
        if (m_state->isVideo()) {
            region.setHandle(0);
            m_pressedInside = false;
            const QRect r = region.rect();
            if (std::min(r.width(), r.height()) < px11) {
                region.restorePrevious();
                setSizeInput(region.rect().size());
            }
        }
        switch (m_state->mode()) {
        case CaptureState::Recording:
            m_canvasInput->canvasMouseRelease(event);
            break;
        case CaptureState::DragArea:
            if (!m_pressedInSelectArea || region.rect().isValid()) {
                checkMinimumSelection([this] {
                    if (m_state->isVideo()) {
                        m_window->update();
                        emit videoRegionChosen();
                    } else {
                        m_ops->changeModeAfterRegionSelection();
                    }
                });
            } else {
                m_pressedInSelectArea = false;
                m_ops->setMode(CaptureState::SelectArea);
            }
            break;
        case CaptureState::Editing:
            region.setHandle(0);
            m_canvasInput->canvasMouseRelease(event);
            break;
        case CaptureState::SelectArea:
            if (!m_state->isVideo() && m_pressedInside && !m_freezer->isDesktopChanged()
                && region.rect().isValid())
                m_ops->changeModeAfterRegionSelection();
            break;
        default:
            break;
        }
        event->accept();
        m_window->update();
        canvas->updateCursor();
    } else if (event->button() == Qt::RightButton) {
        m_canvasInput->setButtonsPressed(input.leftPressed, false);
        if (m_state->mode() == CaptureState::Recording) {
            m_canvasInput->canvasMouseRelease(event);
        } else {
            if (m_state->mode() == CaptureState::Editing) {
                region.setHandle(0);
                m_canvasInput->canvasMouseRelease(event);
            }
            event->accept();
            m_window->update();
            emit contextMenuRequested(
                QPoint(qRound(event->screenPos().x()), qRound(event->screenPos().y())));
        }
    } else {
        m_canvasInput->canvasMouseRelease(event);
    }

    const PainterObjectSharedPtr selected = canvas->selectedObject();
    if (selected && m_state->input().objectPressed && selected != m_pressObject) {
        if (selected->movedSinceSelection()) {
            canvas->selectPaintedObject();
            m_canvasInput->setObjectPressed(false);
        }
    }
    m_pressObject = nullptr;
    const Drawer::DrawingMode tool = canvas->drawingMode();
    if (m_state->mode() == CaptureState::Editing && tool != Drawer::NoTool
        && tool != Drawer::TextTool && m_state->input().ctrlHeld) {
        m_canvasInput->clearCtrlHeld();
        m_canvasInput->canvasCursor();
    }
}

void RegionMouse::dragToPointer()
{
    RegionSelection &region = m_state->region();
    if (!region.dragTo(m_state->cursorPos(), m_state->input().shiftHeld))
        return;
    InputFrameSizeLocker *sizeInput = m_toolBars->sizeInput();
    if (sizeInput->isLocked())
        region.setRect(QRect(region.rect().topLeft(), sizeInput->enteredSize()));
    else
        sizeInput->setEnteredSize(region.rect().size());
}

void RegionMouse::applyEnteredSize(const QSize &size)
{
    const int minimum = roundUpToEven(px10);
    const auto usable = [minimum](int n) {
        return n >= minimum && n <= 7999;
    };
    RegionSelection &region = m_state->region();
    QRect r = region.rect();
    if (usable(size.width()))
        r.setRight(r.left() + size.width() - 1);
    if (usable(size.height()))
        r.setBottom(r.top() + size.height() - 1);
    region.setRect(r);
    m_window->update();
}
