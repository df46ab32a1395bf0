#pragma once

// An animation clock that moves only when told: every timer due on the way
// fires at its own moment, in time order (ties in the order they were set).

#include "widgets/animationclock.h"

#include <QTest>

#include <map>
#include <utility>

class ManualClock : public AnimationClock
{
public:
    qint64 now() const override { return m_now; }

    void schedule(ClockTimer *timer, qint64 due) override
    {
        cancel(timer);
        m_due.emplace(std::make_pair(due, m_order++), timer);
    }

    void cancel(ClockTimer *timer) override
    {
        for (auto it = m_due.begin(); it != m_due.end(); ++it)
            if (it->second == timer) {
                m_due.erase(it);
                return;
            }
    }

    // Moves the time ms forward.
    void advance(qint64 ms)
    {
        const qint64 end = m_now + ms;
        int fired = 0;
        while (!m_due.empty() && m_due.begin()->first.first <= end) {
            const auto first = m_due.begin();
            ClockTimer *timer = first->second;
            m_now = std::max(m_now, first->first.first);
            m_due.erase(first);
            fire(timer);
            QVERIFY2(++fired < 100000, "a timer without interval keeps firing");
        }
        m_now = end;
    }

    bool idle() const { return m_due.empty(); }

private:
    qint64 m_now = 1000;
    qint64 m_order = 0;
    std::map<std::pair<qint64, qint64>, ClockTimer *> m_due;
};
