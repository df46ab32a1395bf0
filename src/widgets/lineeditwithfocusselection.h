#pragma once

#include <QLineEdit>

// A field that keeps its whole text selected whenever it gains focus or is
// clicked, so that its text (a link) is always ready to copy.
class LineEditWithFocusSelection : public QLineEdit
{
public:
    explicit LineEditWithFocusSelection(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
