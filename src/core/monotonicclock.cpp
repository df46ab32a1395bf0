#include "monotonicclock.h"

#include "platform/hotpath.h"

#include <time.h>

namespace {

// Read straight from the C library: the input tracker stamps each read of
// the hook with it, and Qt's timer code would be pages more to touch.
TAVO_HOT_PATH qint64 clockMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

TAVO_HOT_PATH qint64 monotonicMs()
{
    static const qint64 first = clockMs();
    return clockMs() - first;
}
