#include "gallery/steppedjob.h"

#include <utility>

SteppedJob::SteppedJob(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] {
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
    m_timer.stop();
}

void SteppedJob::next(std::function<void()> step)
{
    m_next = std::move(step);
    m_timer.start();
}
