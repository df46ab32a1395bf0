#pragma once

class CaptureCaptions;
class CaptureState;
class CaptureToolBars;
class CaptureWindowOps;
class QColor;

// The tools of the screenshot tool bar: choosing one puts the window in its
// Editing mode with that drawing mode of the canvas; the colour button
// turns the tool buttons into colour dots until a colour is picked for the
// current tool; the checked button and the tool hint follow the canvas's
// drawing mode.
class CaptureToolChoice
{
public:
    CaptureToolChoice(CaptureState *state, CaptureWindowOps *ops, CaptureToolBars *toolBars,
                      CaptureCaptions *captions);

    // tool is a canvas drawing mode; unchecked: no tool.
    void select(int tool, bool checked);
    // The tool of the bar's button at index; false for the bar's other
    // buttons (save, copy, share, undo, close).
    bool selectBarTool(int index);
    // The colour button: the colour look, unless editing with no tool.
    void colorRequested();
    void setColorLook(bool colorState);
    void colorSelected(const QColor &color);
    void updateButtonStates();
    void showNextToolHint(int tool);

private:
    CaptureState *m_state;
    CaptureWindowOps *m_ops;
    CaptureToolBars *m_toolBars;
    CaptureCaptions *m_captions;
};
