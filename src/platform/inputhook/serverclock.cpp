#include "serverclock.h"

#include "platform/hotpath.h"

TAVO_HOT_PATH std::uint64_t ServerClock::toEpochMs(std::uint32_t serverTime, std::uint64_t nowMs)
{
    // The server clock wraps after 49.7 days. A step forward (modulo 2^32)
    // of less than half the range advances the clock, possibly across a
    // wrap; anything else is an earlier event arriving late.
    std::uint64_t wraps = m_wraps;
    if (!m_synced) {
        m_lastServerTime = serverTime;
    } else if (static_cast<std::uint32_t>(serverTime - m_lastServerTime) < 0x80000000u) {
        if (serverTime < m_lastServerTime)
            wraps = ++m_wraps;
        m_lastServerTime = serverTime;
    } else if (serverTime > m_lastServerTime && wraps > 0) {
        wraps -= 1; // from before the last wrap
    }

    const std::int64_t server = static_cast<std::int64_t>((wraps << 32) + serverTime);
    const std::int64_t lateness = static_cast<std::int64_t>(nowMs) - server;
    if (!m_synced || lateness < m_offset || lateness - m_offset > kResyncMs) {
        m_offset = lateness;
        m_synced = true;
    }
    return static_cast<std::uint64_t>(server + m_offset);
}
