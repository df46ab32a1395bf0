#pragma once

#include "widgets/animationclock.h"

#include <QWidget>

// Three light bars that go one by one, the rightmost first: one tick every
// quarter of the duration after startCountdown(), idle once none is left.
class CountdownWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CountdownWidget(QWidget *parent = nullptr);

    void startCountdown();
    // The tick is a quarter of ms.
    void setDuration(int ms);
    // The clock must outlive the widget; nullptr is the monotonic clock.
    void setClock(AnimationClock *clock) { m_tickTimer.setClock(clock); }
    int count() const { return m_count; }
    int tickInterval() const { return m_tickTimer.interval(); }
    bool isTicking() const { return m_tickTimer.isActive(); }

    static const QColor barColor;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tick();

    int m_count = 3;
    ClockTimer m_tickTimer;
};
