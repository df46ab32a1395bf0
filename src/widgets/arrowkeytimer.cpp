#include "arrowkeytimer.h"

#include "core/globals.h"
#include "core/globals_tables.h"

ArrowKeyTimer::ArrowKeyTimer(Clock clock)
    : m_clock(std::move(clock))
{ }

const std::shared_ptr<ArrowKeyTimer> &ArrowKeyTimer::shared()
{
    return Globals::instance().tables().arrowKeyTimer;
}

qint64 ArrowKeyTimer::now()
{
    if (m_clock)
        return m_clock();
    if (!m_system.isValid())
        m_system.start();
    return m_system.elapsed();
}

bool ArrowKeyTimer::isWithin(qint64 ms)
{
    return m_lastStep && now() - *m_lastStep <= ms;
}

void ArrowKeyTimer::restart()
{
    m_lastStep = now();
}
