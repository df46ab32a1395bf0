#pragma once

#include <QSize>
#include <QWidget>

class ClickableLabel;
class LineEditWithFocusGrab;
class QFrame;
class QLabel;

// The small bar of the capture window where the user types the region's
// width and height and locks that size for later captures. The lock and
// the locked size live in the hub while the program runs.
class InputFrameSizeLocker : public QWidget
{
    Q_OBJECT

public:
    explicit InputFrameSizeLocker(QWidget *parent = nullptr);
    // Hands the lock state to the hub.
    ~InputFrameSizeLocker() override;

    // Ends the editing of the fields unless point (in this bar's parent's
    // coordinates) lies on one of them.
    void finishEditingOutside(const QPoint &point);
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);
    QSize enteredSize() const;
    void setEnteredSize(const QSize &size);
    // Turns a lock off while a stored screenshot is shown; the lock comes
    // back when the bar goes.
    void releaseLockAndSetSize(const QSize &size);

    LineEditWithFocusGrab *widthField() const { return m_width; }
    LineEditWithFocusGrab *heightField() const { return m_height; }
    ClickableLabel *lockButton() const { return m_lock; }

signals:
    void sizeEdited(QSize size);

private:
    void onTextEdited(LineEditWithFocusGrab *own, LineEditWithFocusGrab *other, bool horizontal);
    void toggleLock();
    void showLockLook(bool locked);

    QFrame *m_frameScaler;
    LineEditWithFocusGrab *m_width;
    QLabel *m_asterisk;
    LineEditWithFocusGrab *m_height;
    ClickableLabel *m_lock;
    bool m_locked = false;
    bool m_lockSuspended = false;
};
