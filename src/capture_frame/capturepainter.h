#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>

class CaptureState;
class CaptureCanvasInput;
class CaptureWindowOps;
class CaptureOutputs;
class CaptureRecordingPanel;
class CaptureToolBars;
class DesktopFreezer;
class QPainter;
class QWidget;

// How the capture window paints and which cursor it shows: the frozen
// desktop or transparency, the shade outside the region, its outline and
// handles, the recording frame, the annotations and the pointer label (the
// look of SelectionLook); the inverted cross-hair while a region is
// chosen, and the pixelator's source picture.
class CapturePainter
{
public:
    // window is the canvas's widget; the frozen picture comes from freezer,
    // the size input from toolBars; outputs says when the frame is rendered
    // for the cache, recording when the countdown runs.
    CapturePainter(CaptureState *state, CaptureCanvasInput *canvasInput, CaptureWindowOps *ops,
                   QWidget *window, DesktopFreezer *freezer, CaptureToolBars *toolBars,
                   CaptureOutputs *outputs, CaptureRecordingPanel *recording);

    // A video window that shows the live desktop through itself; false
    // where translucent windows show black (X11 without a compositing
    // manager): it then paints the frozen desktop, as a screenshot does.
    void setSeeThrough(bool seeThrough) { m_seeThrough = seeThrough; }

    void paintFrame(QPainter *painter);
    void shadeOutside(QPainter *painter);
    void paintRecordingFrame(QPainter *painter);
    // The canvas's handle square around centre, grown in mode 0 by the
    // pointer label that follows it.
    QRect handleRect(const QRect &own, const QPoint &centre, double scale) const;
    void updateCursor();
    void updateCrosshairCursor();
    // The pixelator's source: the frozen desktop at the window's size.
    QPixmap pixelatorSource() const;

private:
    CaptureState *m_state;
    CaptureCanvasInput *m_canvasInput;
    CaptureWindowOps *m_ops;
    QWidget *m_window;
    DesktopFreezer *m_freezer;
    CaptureToolBars *m_toolBars;
    CaptureOutputs *m_outputs;
    CaptureRecordingPanel *m_recording;
    bool m_seeThrough = false;
    QPoint m_lastPaintedCursor;
};
