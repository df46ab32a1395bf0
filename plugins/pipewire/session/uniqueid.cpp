#include "uniqueid.h"

#include <atomic>

namespace {
std::atomic<qint64> counter {0};
}

qint64 UniqueId::next()
{
    return counter.fetch_add(1, std::memory_order_relaxed);
}
