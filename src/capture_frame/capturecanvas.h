#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class Drawer;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;
class RegionSelection;

// What the parts of the capture window see of it and may ask of it: the
// mode and kind, the region, the pointer, the annotation canvas with its
// own input state, and the window operations that follow a change. The
// window implements it; each part takes it through its constructor
// instead of the window.
class CaptureCanvas
{
public:
    enum Mode {
        SelectArea = 0,
        DragArea = 1,
        AreaChosen = 2,
        Recording = 3,
        Editing = 4,
        PickObjects = 5,
        Closed = 7,
    };

    virtual ~CaptureCanvas() = default;

    // The window mode and its change with the side effects of the window.
    virtual int mode() const = 0;
    virtual void setMode(int mode) = 0;
    virtual bool isVideo() const = 0;
    virtual RegionSelection &region() = 0;

    // The pointer in window coordinates, as the last mouse event left it.
    virtual QPoint cursorPos() const = 0;
    virtual void setCursorPos(const QPoint &p) = 0;

    // The annotation canvas (tools, objects, undo stack); its widget is the
    // window.
    virtual Drawer *canvas() = 0;
    // Drops every annotation and the undo history.
    virtual void clearObjects() = 0;
    // The canvas's own state of buttons and keys.
    struct Input
    {
        bool leftPressed = false;
        bool rightPressed = false;
        bool objectPressed = false;
        bool ctrlHeld = false;
        bool shiftHeld = false;
        bool spaceHeld = false;
    };
    virtual Input input() const = 0;
    virtual void setButtonsPressed(bool left, bool right) = 0;
    virtual void setObjectPressed(bool pressed) = 0;
    virtual void clearCtrlHeld() = 0;
    // The canvas's pointer: where a new object starts and the press.
    virtual void setCanvasPoint(const QPoint &current) = 0;
    virtual void grabObjectAt(const QPoint &p) = 0;
    // Whether a text object is selected (its editing takes the keys).
    virtual bool textSelected() const = 0;
    // The canvas's own handling of these events, beside the window's.
    virtual void canvasMousePress(QMouseEvent *event) = 0;
    virtual void canvasMouseMove(QMouseEvent *event) = 0;
    virtual void canvasMouseRelease(QMouseEvent *event) = 0;
    virtual void canvasKeyPress(QKeyEvent *event) = 0;
    virtual void canvasKeyRelease(QKeyEvent *event) = 0;
    virtual void canvasWheel(QWheelEvent *event) = 0;
    // The canvas's cursor without the window's own.
    virtual void canvasCursor() = 0;
    virtual void paintCanvas(QPainter *painter) = 0;

    // Window operations the parts set off.
    virtual void updateControls() = 0;
    virtual void updateHandleUnderCursor(const QPoint &p) = 0;
    // The region dragged out from its anchor to the pointer.
    virtual void updateSelectionRectangle() = 0;
    // The region for the pointer at p while a handle is dragged (with the
    // Shift axis lock of a move).
    virtual QRect selectionForPointer(const QPoint &p) = 0;
    // Whether the tool bar's buttons are shown (a drag then draws).
    virtual bool buttonsShown() const = 0;
    virtual void setShortcutsEnabled(bool enabled) = 0;
    // While recording the window lets the pointer through but for the
    // region's frame and the controls.
    virtual void applyRecordingMask() = 0;
    virtual void placeToolBars() = 0;
    virtual void placeSizeInput() = 0;
    virtual void closeAndReset() = 0;
    virtual void resetControls() = 0;
    // A region chosen: on to editing (a screenshot) or to a chosen video
    // region.
    virtual void changeModeAfterRegionSelection() = 0;
    virtual void showHint(const QString &text, int rollInMs, int displayMs, int rollOutMs,
                          bool countdown = true)
        = 0;
    virtual void hideHint() = 0;
};
