#include "gallery/steppedjob.h"

#include <utility>

SteppedJob::SteppedJob(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Timers run in the order they came due: started again now, the
        // step comes after those that came due since it was asked for.
        if (!m_behindTimers) {
            m_behindTimers = true;
            m_timer.start();
            return;
        }
        m_behindTimers = false;
        if (m_next)
            std::exchange(m_next, {})();
    });
}

int SteppedJob::begin()
{
    cancel();
    return m_serial;
}

void SteppedJob::cancel()
{
    ++m_serial;
    m_next = {};
    m_behindTimers = false;
    m_timer.stop();
}

void SteppedJob::next(std::function<void()> step)
{
    m_next = std::move(step);
    m_behindTimers = false;
    m_timer.start();
}
