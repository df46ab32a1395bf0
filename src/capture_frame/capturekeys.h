#pragma once

#include <QObject>
#include <QPoint>

class CaptureState;
class CaptureCanvasInput;
class CaptureWindowOps;
class CaptureShortcuts;
class QEvent;
class QKeyEvent;
class QTimer;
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
    // escTimer: the window's Double-ESC timer (single shot, its interval
    // the time between the two presses).
    CaptureKeys(CaptureState *state, CaptureCanvasInput *canvasInput, CaptureWindowOps *ops,
                QWidget *window, QTimer &escTimer);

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

    // Escape from the key hook: leaves the tool, or asks for a second
    // Escape to leave the editing or stop the recording, else cancels.
    void escape();

    // The step of an arrow key with the modifiers (null for other keys).
    QPoint arrowStep(int key, Qt::KeyboardModifiers modifiers) const;

signals:
    // A second Escape during a recording.
    void recordingStopRequested();
    // Escape out of a chosen region with no tool.
    void cancelRequested();

private:
    void enterPickObjects();
    void leavePickObjects();
    bool gestureEvent(QEvent *event);

    CaptureState *m_state;
    CaptureCanvasInput *m_canvasInput;
    CaptureWindowOps *m_ops;
    QWidget *m_window;
    CaptureShortcuts *m_shortcuts;
    QTimer &m_escTimer;
};
