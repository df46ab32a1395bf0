#pragma once

#include "pollwaker.h"

#include <atomic>
#include <functional>

// Watches the X keyboard group (the active layout) through Xkb state
// events. run() blocks until stop() (from any thread), sleeping in poll() on
// the display connection between events.
class KeyboardGroupWatch
{
public:
    enum class Result { Stopped, NoDisplay, SelectFailed, ConnectionLost };
    using GroupChanged = std::function<void(int previous, int current)>;

    KeyboardGroupWatch() = default;
    KeyboardGroupWatch(const KeyboardGroupWatch &) = delete;
    KeyboardGroupWatch &operator=(const KeyboardGroupWatch &) = delete;

    // Clears an earlier stop request; call before starting a new run().
    void rearm();
    // Calls changed on every change of the group after the start.
    Result run(const GroupChanged &changed);
    void stop();
    bool isRunning() const { return m_running.load(); }

private:
    PollWaker m_waker;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_running {false};
};
