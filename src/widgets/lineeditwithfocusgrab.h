#pragma once

#include <QLineEdit>

// A borderless, transparent field for a small pixel number (a frame side).
// A click starts editing: the field empties, turns its digits orange and
// grabs the keyboard. The owner ends editing with finishEditing(), which
// keeps a usable number and restores the previous one otherwise. Hiding the
// field while it edits ends editing the same way, so the keyboard is never
// kept by a field nobody sees (a destroyed widget lets its grab go itself).
class LineEditWithFocusGrab : public QLineEdit
{
    Q_OBJECT

public:
    // Numbers below this are refused; the upper bound is kMaxValue.
    static int minimumValue();
    static constexpr int kMaxValue = 7999;

    explicit LineEditWithFocusGrab(QWidget *parent = nullptr);

    bool isEditing() const { return m_editing; }
    // The typed number when it is usable, else the previous one, else the
    // minimum.
    int value() const;
    // Ends editing: an unusable text gives way to the previous number (or
    // the minimum), announced through textEdited(); the keyboard is released.
    void finishEditing();
    void updateStyle();

signals:
    void mouseClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static bool isUsable(int value);
    static int numberOf(const QString &text);

    bool m_editing = false;
    QString m_previousText;
};
