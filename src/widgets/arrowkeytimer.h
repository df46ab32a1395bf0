#pragma once

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <optional>

// The arrow-key timer of the stepping scroll bars: when the last arrow-key
// step was taken, in milliseconds of a monotonic clock. Every scroll bar of
// the process shares one (shared()); a test gives its bars one on a clock
// of its own.
class ArrowKeyTimer
{
public:
    using Clock = std::function<qint64()>;

    // Without a clock: the system's monotonic clock.
    explicit ArrowKeyTimer(Clock clock = Clock());

    // The one of the process, which the hub holds.
    static const std::shared_ptr<ArrowKeyTimer> &shared();

    // Whether the last arrow-key step was at most ms ago; a timer never
    // restarted counts as passed.
    bool isWithin(qint64 ms);
    // An arrow-key step now.
    void restart();

private:
    qint64 now();

    Clock m_clock;
    QElapsedTimer m_system;
    std::optional<qint64> m_lastStep;
};
