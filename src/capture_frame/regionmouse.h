#pragma once

#include "capture_frame/drawer/paintedobject.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>

class CaptureState;
class CaptureCanvasInput;
class CaptureWindowOps;
class CaptureRecordingPanel;
class CaptureToolBars;
class DesktopFreezer;
class QMouseEvent;
class QWidget;

// The mouse on the capture window: a region dragged out, moved and resized
// by its handles (Shift keeps a move to one axis), a new video region, the
// region that is too small undone; presses, moves and releases inside the
// region go to the canvas for its objects.
class RegionMouse : public QObject
{
    Q_OBJECT

public:
    // window is the canvas's widget; the size input comes from toolBars,
    // the recording bar (a press on it keeps a video region) and the
    // countdown from recording, whether the desktop changed since the last
    // opening from freezer.
    RegionMouse(CaptureState *state, CaptureCanvasInput *canvasInput, CaptureWindowOps *ops,
                QWidget *window, CaptureToolBars *toolBars, CaptureRecordingPanel *recording,
                DesktopFreezer *freezer);

    void pressed(QMouseEvent *event);
    void moved(QMouseEvent *event);
    void released(QMouseEvent *event);

    // The handle under p (and its cursor); a video region has no move
    // handle inside it.
    void updateHandleUnderCursor(const QPoint &p);
    // The region at the press reshaped by the handle for the pointer at p;
    // the size input follows, or a locked size is kept.
    QRect resizedSelection(const QPoint &p);
    // Repaints what a pointer move changed: pointerArea (the handle areas of
    // the old and new pointer positions) and the region with its handles.
    // The window draws no size label, so its box is not repainted.
    void updateRegions(const QRect &pointerArea);
    // resizedSelection, with the Shift axis lock while the region is moved.
    QRect selectionForPointer(const QPoint &p);
    // A region below the minimum goes back to the one at the press;
    // otherwise then runs.
    void checkMinimumSelection(const std::function<void()> &then);
    // Shift pressed or released while a handle is dragged.
    void onShiftKeyChanged();
    // The region dragged out from its anchor to the pointer (square with
    // Shift); a locked size is kept, else the size input follows.
    void dragToPointer();
    // A size typed into the size input; a side beyond the bounds keeps its
    // length.
    void applyEnteredSize(const QSize &size);

signals:
    // A press anywhere: the context menu and the colour look go.
    void pressStarted();
    // The pointer moved over the window while a region is to be chosen.
    void hoveredWhileSelecting();
    // A right-button release at the global position.
    void contextMenuRequested(const QPoint &globalPos);
    // A new video region was dragged out.
    void videoRegionChosen();

private:
    QPoint mappedPos(const QMouseEvent *event) const;
    void moveByPointer(QMouseEvent *event);
    void setSizeInput(const QSize &size);

    CaptureState *m_state;
    CaptureCanvasInput *m_canvasInput;
    CaptureWindowOps *m_ops;
    QWidget *m_window;
    CaptureToolBars *m_toolBars;
    CaptureRecordingPanel *m_recording;
    DesktopFreezer *m_freezer;
    bool m_pressedInside = false;
    bool m_pressedInSelectArea = false;
    PainterObjectSharedPtr m_pressObject;
};
