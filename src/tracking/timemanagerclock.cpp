#include "timemanagerclock.h"

#include <time.h>

namespace {

qint64 readClock(clockid_t id)
{
    timespec ts {};
    if (clock_gettime(id, &ts) != 0)
        return -1;
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

QDateTime TimeManagerClock::utcNow() const
{
    return QDateTime::currentDateTimeUtc();
}

qint64 TimeManagerClock::monotonicMs() const
{
    return readClock(CLOCK_MONOTONIC);
}

qint64 TimeManagerClock::boottimeMs() const
{
    return readClock(CLOCK_BOOTTIME);
}
