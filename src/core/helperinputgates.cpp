#include "helperinputgates.h"

#include "platform/hotpath.h"

#include <QDeadlineTimer>

namespace {

constexpr qint64 kIgnoreWindowMs = 2000;
constexpr quint64 kMouseBlockMs = 1000;

qint64 monotonicNow()
{
    // Never 0, so that 0 can mean "no window".
    return QDeadlineTimer::current(Qt::PreciseTimer).deadline() + 1;
}

} // namespace

void HelperInputGates::ignoreHelperInput()
{
    m_ignoreUntil.store(monotonicNow() + kIgnoreWindowMs, std::memory_order_relaxed);
}

bool HelperInputGates::isHelperInputIgnored() const
{
    const qint64 until = m_ignoreUntil.load(std::memory_order_relaxed);
    return until != 0 && monotonicNow() < until;
}

TAVO_HOT_PATH bool HelperInputGates::helperMouseGate(quint64 time, int mode)
{
    switch (mode) {
    case 0:
        m_blockEnd.store(time + kMouseBlockMs, std::memory_order_relaxed);
        return false;
    case 1:
        m_lastHelperMouse.store(time, std::memory_order_relaxed);
        return m_blockEnd.load(std::memory_order_relaxed) < time;
    default:
        return m_blockEnd.load(std::memory_order_relaxed)
            < m_lastHelperMouse.load(std::memory_order_relaxed);
    }
}

void HelperInputGates::reset()
{
    m_ignoreUntil.store(0);
    m_blockEnd.store(1);
    m_lastHelperMouse.store(0);
}
