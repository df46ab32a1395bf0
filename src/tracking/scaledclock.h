#pragma once

#include "tracking/timemanagerclock.h"

#include <QString>

#include <memory>

// The engine's clocks running a whole number of times as fast as the
// computer's, the wall clock from a given start: for runs of the built
// program whose tracked minutes a test cannot wait for in real time. Every
// clock made from one spec shares the same anchor, so an engine made later
// in the run goes on where the earlier one was.
class ScaledClock : public TimeManagerClock
{
public:
    // "rate" or "rate,start" with start in milliseconds since the epoch
    // (default: now); null for an empty or malformed spec.
    static std::unique_ptr<ScaledClock> fromSpec(const QString &spec);

    QDateTime utcNow() const override;
    qint64 monotonicMs() const override;
    qint64 boottimeMs() const override;
    int rate() const { return m_rate; }

private:
    ScaledClock(int rate, qint64 startMs, qint64 anchorMonoMs, qint64 anchorBootMs);
    qint64 scaledSince(qint64 anchorMs, qint64 nowMs) const;

    int m_rate;
    qint64 m_startMs;
    qint64 m_anchorMonoMs;
    qint64 m_anchorBootMs;
};
