#pragma once

#include <QObject>
#include <QPoint>

class CaptureState;
class CaptureCanvasInput;
class CaptureWindowOps;
class CaptureShortcuts;
class QEvent;
class QKeyEvent;
class QWidget;

// The keys of the capture window: arrows move the selected object or the
// region (Shift changes the tool size), the global CTRL picks objects
// while a tool is chosen, the wheel and pinch gestures change the tool
// size, and the window's shortcuts (copy, save, undo, redo).
class CaptureKeys : public QObject
{
    Q_OBJECT

public:
    // window is the canvas's widget; the shortcuts are its children.
    CaptureKeys(CaptureState *state, CaptureCanvasInput *canvasInput, CaptureWindowOps *ops,
                QWidget *window);

    CaptureShortcuts *shortcuts() const { return m_shortcuts; }
    void setShortcutsEnabled(bool enabled);
    bool shortcutsEnabled() const;
    // In mode 4 Ctrl+C and Ctrl+X are left to a text being edited.
    void updateCopyShortcuts();

    // The window's key events, after the canvas's own handling.
    void keyPressed(QKeyEvent *event);
    void keyReleased(QKeyEvent *event);
    // Wheel and gestures; whether the event was taken.
    bool event(QEvent *event);

    // The global CTRL pressed and released (hook key names).
    void onGlobalKeyPressed(const QString &keySequence);
    void onGlobalKeyReleased(const QString &key);

    // The step of an arrow key with the modifiers (null for other keys).
    QPoint arrowStep(int key, Qt::KeyboardModifiers modifiers) const;

private:
    void enterPickObjects();
    void leavePickObjects();
    bool gestureEvent(QEvent *event);

    CaptureState *m_state;
    CaptureCanvasInput *m_canvasInput;
    CaptureWindowOps *m_ops;
    QWidget *m_window;
    CaptureShortcuts *m_shortcuts;
};
