#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// A long job on the GUI thread done in steps that take turns with the
// window's timers: each next step starts from a zero single-shot timer (a
// chain of posted calls would run ahead of every timer, which would then
// wait for the whole job). That timer is started twice: the first time out
// only moves the step behind the timers that came due after it was asked
// for, most often while the window painted what the last step changed.
// Each job has a serial; a new job or cancel() drops the step that waits
// and makes the older serial stale.
class SteppedJob : public QObject
{
    Q_OBJECT

public:
    explicit SteppedJob(QObject *parent = nullptr);

    // Starts a new job; its steps carry the serial returned.
    int begin();
    void cancel();
    bool isCurrent(int serial) const { return serial == m_serial; }
    // Runs step at a later turn, after the timers that are due by then.
    void next(std::function<void()> step);

private:
    int m_serial = 0;
    QTimer m_timer;
    std::function<void()> m_next;
    bool m_behindTimers = false; // the timer was started the second time
};
