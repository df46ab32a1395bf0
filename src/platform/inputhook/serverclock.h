#pragma once

#include <cstdint>

// Turns X server time stamps (32-bit milliseconds of the server's own clock)
// into milliseconds since the Unix epoch. Recorded events arrive in batches,
// so the time of arrival is late by a varying amount; the smallest lateness
// seen estimates the offset between the clocks. A jump of the wall clock
// shows as a lateness far off that estimate and starts a new one.
class ServerClock
{
public:
    // Lateness beyond which the wall clock is taken to have jumped forward.
    static constexpr std::int64_t kResyncMs = 2000;

    std::uint64_t toEpochMs(std::uint32_t serverTime, std::uint64_t nowMs);

private:
    bool m_synced = false;
    std::uint32_t m_lastServerTime = 0;
    std::uint64_t m_wraps = 0;
    std::int64_t m_offset = 0;
};
