#pragma once

#include <QtGlobal>

#include <atomic>

// The two gates that keep the input helper's events from being counted a
// second time when the ordinary input hook sees the same activity: the
// ignore window that a hook keyboard event opens, and the mouse gate. They
// are written on the input hook's thread and read on the GUI thread, so
// every value is atomic. The hub holds the process's gates and hands them
// to its helper binding.
class HelperInputGates
{
public:
    // Helper records are dropped for the next 2000 ms (a hook keyboard event).
    void ignoreHelperInput();
    bool isHelperInputIgnored() const;
    // Mode 0: the hook saw a mouse event at time (blocks helper mouse records
    // up to time + 1000). Mode 1: a helper mouse record at time; returns
    // whether it may be used. Mode 2: whether the helper is the live mouse
    // source. Times are milliseconds since the Unix epoch.
    bool helperMouseGate(quint64 time, int mode);
    // Back to the initial state: nothing dropped, nothing blocked.
    void reset();

private:
    std::atomic<qint64> m_ignoreUntil {0}; // monotonic ms; 0: nothing dropped
    std::atomic<quint64> m_blockEnd {1}; // epoch ms
    std::atomic<quint64> m_lastHelperMouse {0};
};
