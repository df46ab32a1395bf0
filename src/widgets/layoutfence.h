#pragma once

#include <QWidget>

// Holds one widget in a layout and passes its geometry changes on only when
// its size hints, limits or policy change. A label whose text changes every
// second at the same width then repaints itself without a new layout of the
// whole window: a widget's updateGeometry() otherwise makes every enclosing
// layout up to the window activate again.
//
// The held widget fills the fence, which takes the widget's hints, limits and
// policy, so the enclosing layout places it as it would place the widget.
// Showing or hiding the widget shows or hides the fence.
class LayoutFence : public QWidget
{
    Q_OBJECT

public:
    // Takes `widget` as its child.
    explicit LayoutFence(QWidget *widget, QWidget *parent = nullptr);

    QWidget *widget() const { return m_widget; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Shape
    {
        QSize hint;
        QSize minimumHint;
        QSize minimum;
        QSize maximum;
        QSizePolicy policy;
        bool operator==(const Shape &other) const;
    };
    Shape shapeOfWidget() const;
    // Takes the widget's shape; true when it changed.
    bool follow();

    QWidget *m_widget;
    Shape m_shape;
};
