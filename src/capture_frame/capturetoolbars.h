#pragma once

#include <QObject>

#include <functional>

class ButtonsHints;
class Drawer;
class InputFrameSizeLocker;
class QRect;
class QSize;
class ScreenshotsButtonMenu;

// The screenshot tool bar, the size input and the hint of a tool-bar
// button: children of the capture window, hidden at first, placed beside
// the window's region.
class CaptureToolBars : public QObject
{
    Q_OBJECT

public:
    // window is the capture window; editing says whether it is in its
    // Editing mode (the tool bar's keys act only then).
    CaptureToolBars(Drawer *window, std::function<bool()> editing);

    InputFrameSizeLocker *sizeInput() const { return m_sizeInput; }
    ScreenshotsButtonMenu *screenshotsBar() const { return m_screenshotsBar; }

    // The size input px10 above region; while a region is being selected
    // (selecting) it shows only over a video's region (keep), and hides
    // otherwise.
    void placeSizeInput(const QRect &region, bool selecting, bool keep);
    // The screenshot bar beside region (below it, or inside along its
    // bottom when there is no room below): it appears once a region is
    // chosen and goes while one is being selected.
    void placeScreenshotsBar(const QRect &region, bool selecting, bool chosen);
    // The button hint, when shown, beside a tool bar of that size.
    void placeButtonHint(const QRect &region, const QSize &bar);
    void showButtonHint(const QString &hint);
    void hideButtonHint();
    // The screenshot bar's look: the tools' colour dots (colorState) or
    // their glyphs.
    void setButtonsLook(bool colorState);
    // Checks the button of tool (a canvas drawing mode) in the glyph look,
    // and unchecks the others.
    void checkToolButton(int tool);

private:
    // Where a tool bar of that size goes beside region: its left edge, and
    // whether below the region (else inside along its bottom).
    struct BarSpot
    {
        int x;
        bool below;
    };
    BarSpot barSpot(const QRect &region, const QSize &bar) const;

    QWidget *m_window;
    InputFrameSizeLocker *m_sizeInput;
    ScreenshotsButtonMenu *m_screenshotsBar;
    ButtonsHints *m_buttonsHints;
};
