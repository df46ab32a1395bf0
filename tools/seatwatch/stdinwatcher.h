#pragma once

#include <memory>

// Watches standard input on a thread of its own and wakes the main loop
// through a descriptor when the helper has to end: on the line "stop", and
// when the input ends or fails, since then nobody is left to read the
// records. It never touches the event sources itself; the main loop ends and
// releases them. The thread is never joined: it may stay blocked in a read
// until the process exits.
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

    // False when the thread or its wake descriptor could not be made.
    bool start();
    // Readable once the helper should end.
    int wakeFd() const;
    Reason reason() const;

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
};
