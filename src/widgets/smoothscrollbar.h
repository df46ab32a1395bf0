#pragma once

#include "widgets/arrowkeytimer.h"

#include <QScrollBar>

#include <memory>

// A scroll bar that moves in fixed steps: the wheel by its angle delta, the
// arrow keys by px50 (px150 while they come within 400 ms of each other),
// the page keys by px800. Every step is announced by scrollAnimation()
// before the value moves. List views hand it their key presses (scrollKey).
// The arrow-key quickness is measured on the timer it is given, by default
// the one that every bar of the process shares.
class SmoothScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    SmoothScrollBar(QWidget *parent, Qt::Orientation orientation,
                    std::shared_ptr<ArrowKeyTimer> arrowTimer = ArrowKeyTimer::shared());

    int targetValue() const { return m_targetValue; }

signals:
    void scrollAnimation();

public slots:
    // The slider value, clamped to the range; the step target is kept.
    void setValue(int value);
    // One step: a positive value moves toward the minimum, a negative one
    // toward the maximum.
    void scroll(int value);
    // One step for Qt::Key_Up, Key_Down, Key_PageUp or Key_PageDown; other
    // keys do nothing.
    void scrollKey(int key);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int m_targetValue;
    std::shared_ptr<ArrowKeyTimer> m_arrowTimer;
};
