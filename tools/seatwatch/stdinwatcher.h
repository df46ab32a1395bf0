#pragma once

#include <atomic>
#include <thread>

// Watches standard input on a thread of its own and wakes the main loop
// through a descriptor when the helper has to end: on the line "stop", and
// when the input ends or fails, since then nobody is left to read the
// records. It never touches the event sources itself; the main loop ends and
// releases them. Destroying the watcher wakes its thread through a second
// descriptor and joins it, so nothing is left blocked on the input.
class StdinWatcher
{
public:
    enum Reason {
        Running,
        StopLine,
        InputClosed,
    };

    explicit StdinWatcher(int inputFd);
    ~StdinWatcher();

    StdinWatcher(const StdinWatcher &) = delete;
    StdinWatcher &operator=(const StdinWatcher &) = delete;

    // False when the thread or its descriptors could not be made.
    bool start();
    // Readable once the helper should end.
    int wakeFd() const;
    Reason reason() const;

private:
    void run();
    void closeDescriptors();

    int m_inputFd = -1;
    int m_wakeFd = -1;
    int m_quitFd = -1;
    std::atomic<Reason> m_reason {Running};
    std::thread m_thread;
};
