#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

// The operations of the capture window that its parts set off: a change of
// mode with the window's side effects, the controls and tool bars following
// the region, the hints, and closing. The window implements it.
class CaptureWindowOps
{
public:
    virtual ~CaptureWindowOps() = default;

    virtual void setMode(int mode) = 0;
    // Drops every annotation and the undo history.
    virtual void clearObjects() = 0;
    virtual void updateControls() = 0;
    virtual void updateHandleUnderCursor(const QPoint &p) = 0;
    // The region dragged out from its anchor to the pointer.
    virtual void updateSelectionRectangle() = 0;
    // The region for the pointer at p while a handle is dragged (with the
    // Shift axis lock of a move).
    virtual QRect selectionForPointer(const QPoint &p) = 0;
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
