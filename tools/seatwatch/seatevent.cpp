#include "seatevent.h"

#include <ctime>

namespace {
std::int64_t nowUsec(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return std::int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}
} // namespace

std::uint64_t epochMillisFromMonotonic(std::uint64_t monotonicUsec)
{
    const std::int64_t ageUsec = nowUsec(CLOCK_MONOTONIC) - std::int64_t(monotonicUsec);
    const std::int64_t epochUsec = nowUsec(CLOCK_REALTIME) - ageUsec;
    return epochUsec > 0 ? std::uint64_t(epochUsec / 1000) : 0;
}
