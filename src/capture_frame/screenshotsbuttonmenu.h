#pragma once

#include "capture_frame/screenbutton.h"

#include <QLabel>
#include <QList>
#include <QWidget>

#include <functional>

class Drawer;

// The row of the screenshot tool bar: the six drawing tools, Save, Copy to
// clipboard, Share, Undo and Close. It reports clicks and the single-letter
// keys of the global hook as signals; the capture window does the work and
// checks the active tool's button.
class ScreenshotsButtonMenu : public QWidget
{
    Q_OBJECT

public:
    enum Index {
        RectangleIndex = 0,
        ArrowIndex,
        LineIndex,
        TextIndex,
        DrawIndex,
        PixelatorIndex,
        SaveIndex,
        CopyIndex,
        ShareIndex,
        UndoIndex,
        CloseIndex,
    };
    using KeySource = std::function<QString()>;
    using EditingCheck = std::function<bool()>;

    // frame is the capture window, the row's parent: the click and key
    // rules read its visibility and its canvas (drawing mode, selected
    // object); editing says whether it is in its Editing mode.
    ScreenshotsButtonMenu(Drawer *frame, EditingCheck editing);

    const QList<ScreenButton *> &buttons() const { return m_buttons; }
    // Where the key rule reads the last released key; the global hook's
    // last key by default.
    void setKeySource(KeySource source) { m_keySource = std::move(source); }

signals:
    void state(ScreenButton::ButtonState state);
    void colorSelected(QColor color);
    void modeSelected(int i);
    void changeToColorMode();
    void showHint(QString hint);
    void hideHint();

private:
    void onClicked(ScreenButton *button, int index);
    void onKeyReleased(ScreenButton *button, int index);
    bool idleTool() const;

    Drawer *m_frame;
    EditingCheck m_editing;
    QList<ScreenButton *> m_buttons;
    KeySource m_keySource;
};

// The dark label with the hint of the button under the pointer.
class ButtonsHints : public QLabel
{
    Q_OBJECT

public:
    explicit ButtonsHints(QWidget *parent = nullptr);

    void setHint(const QString &hint);
};
