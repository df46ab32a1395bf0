#pragma once

#include <QObject>

class QShortcut;
class QWidget;

// The capture window's own key combinations: Ctrl+C and Ctrl+X copy the
// picture, Ctrl+S saves it, and the platform's undo and redo keys. They
// act only while enabled (the window enables them when it opens for a
// screenshot); while a text annotation is edited, Ctrl+C and Ctrl+X are
// left to it.
class CaptureShortcuts : public QObject
{
    Q_OBJECT

public:
    explicit CaptureShortcuts(QWidget *window);

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Whether a text annotation is being edited (only while enabled).
    void setTextEditing(bool editing);

signals:
    void copyRequested();
    void saveRequested();
    void undoRequested();
    void redoRequested();

private:
    QShortcut *m_copy;
    QShortcut *m_cut;
    QShortcut *m_save;
    QShortcut *m_undo;
    QShortcut *m_redo;
    bool m_enabled = false;
};
