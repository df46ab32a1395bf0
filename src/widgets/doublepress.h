#pragma once

#include "widgets/animationclock.h"

#include <QObject>

// Two presses of a key within a short window: the first arms the detector,
// a second one while it is armed completes the pair. The window runs on an
// animation clock (nullptr: the monotonic clock), so a test moves the time
// instead of waiting for it.
class DoublePress : public QObject
{
    Q_OBJECT

public:
    explicit DoublePress(int windowMs, QObject *parent = nullptr);

    void setClock(AnimationClock *clock) { m_window.setClock(clock); }
    // The window's timer, named for the key it watches.
    ClockTimer *window() { return &m_window; }

    bool isArmed() const { return m_window.isActive(); }
    // A first press: the window (re)starts.
    void arm() { m_window.start(); }
    // The pair is complete or given up: the next press is a first one again.
    void reset() { m_window.stop(); }

signals:
    // The window passed without a second press.
    void expired();

private:
    ClockTimer m_window;
};
