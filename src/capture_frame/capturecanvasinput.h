#pragma once

#include <QPoint>

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;

// How the parts of the capture window feed its annotation canvas: the
// pointer and the state of its buttons, and the canvas's own handling of
// the events, cursor and painting beside the window's. The window
// implements it.
class CaptureCanvasInput
{
public:
    virtual ~CaptureCanvasInput() = default;

    virtual void setCursorPos(const QPoint &p) = 0;
    virtual void setButtonsPressed(bool left, bool right) = 0;
    virtual void setObjectPressed(bool pressed) = 0;
    virtual void clearCtrlHeld() = 0;
    // The canvas's pointer: where a new object starts and the press.
    virtual void setCanvasPoint(const QPoint &current) = 0;
    virtual void grabObjectAt(const QPoint &p) = 0;
    virtual void canvasMousePress(QMouseEvent *event) = 0;
    virtual void canvasMouseMove(QMouseEvent *event) = 0;
    virtual void canvasMouseRelease(QMouseEvent *event) = 0;
    virtual void canvasKeyPress(QKeyEvent *event) = 0;
    virtual void canvasKeyRelease(QKeyEvent *event) = 0;
    virtual void canvasWheel(QWheelEvent *event) = 0;
    // The canvas's cursor without the window's own.
    virtual void canvasCursor() = 0;
    virtual void paintCanvas(QPainter *painter) = 0;
};
