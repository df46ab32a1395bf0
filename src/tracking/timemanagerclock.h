#pragma once

#include <QDateTime>

// The clocks the time manager reads. Tests hand it one they drive.
class TimeManagerClock
{
public:
    virtual ~TimeManagerClock() = default;
    // The local wall clock, UTC.
    virtual QDateTime utcNow() const;
    // A clock that does not jump and stops while the computer sleeps.
    virtual qint64 monotonicMs() const;
    // A clock that does not jump and keeps counting while the computer
    // sleeps (-1 where there is none).
    virtual qint64 boottimeMs() const;
};
