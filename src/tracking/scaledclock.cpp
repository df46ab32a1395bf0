#include "scaledclock.h"

#include <QStringList>

std::unique_ptr<ScaledClock> ScaledClock::fromSpec(const QString &spec)
{
    const QStringList parts = spec.split(QLatin1Char(','));
    bool rateOk = false;
    const int rate = parts.value(0).toInt(&rateOk);
    if (!rateOk || rate < 1 || rate > 1000 || parts.size() > 2)
        return nullptr;
    qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    if (parts.size() == 2) {
        bool startOk = false;
        startMs = parts.at(1).toLongLong(&startOk);
        if (!startOk || startMs <= 0)
            return nullptr;
    }
    // One anchor for the process: the first clock made fixes it.
    static const TimeManagerClock real;
    static const qint64 anchorMono = real.monotonicMs();
    static const qint64 anchorBoot = real.boottimeMs();
    return std::unique_ptr<ScaledClock>(new ScaledClock(rate, startMs, anchorMono, anchorBoot));
}

ScaledClock::ScaledClock(int rate, qint64 startMs, qint64 anchorMonoMs, qint64 anchorBootMs)
    : m_rate(rate)
    , m_startMs(startMs)
    , m_anchorMonoMs(anchorMonoMs)
    , m_anchorBootMs(anchorBootMs)
{ }

qint64 ScaledClock::scaledSince(qint64 anchorMs, qint64 nowMs) const
{
    return (nowMs - anchorMs) * m_rate;
}

QDateTime ScaledClock::utcNow() const
{
    return QDateTime::fromMSecsSinceEpoch(
        m_startMs + scaledSince(m_anchorMonoMs, TimeManagerClock::monotonicMs()), Qt::UTC);
}

qint64 ScaledClock::monotonicMs() const
{
    return m_anchorMonoMs + scaledSince(m_anchorMonoMs, TimeManagerClock::monotonicMs());
}

qint64 ScaledClock::boottimeMs() const
{
    const qint64 boot = TimeManagerClock::boottimeMs();
    return boot < 0 ? -1 : m_anchorBootMs + scaledSince(m_anchorBootMs, boot);
}
