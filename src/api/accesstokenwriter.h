#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <memory>

class QObject;
class QThread;

// Runs the writes of the stored access token on a thread of its own, in the
// order they were handed over: a save rewrites the settings file with a
// sync and waits for the secret store's answer over the session bus, which
// neither the sign-in nor the sign-out should make the GUI thread wait for.
//
// The secret store's client library keeps its jobs in one object of the
// thread that started the first: every call of SecretStore runs on this
// thread (runAndWait), a read too, which its caller waits for.
//
// flush() returns once every write handed over before it has run; a read of
// the stored token calls it first, so it sees the last write. After stop()
// (with the application object at the latest) a write runs at once on the
// caller's thread.
class AccessTokenWriter
{
public:
    AccessTokenWriter();
    // The process's writer, kept by the hub; it stops with the application
    // object.
    static AccessTokenWriter &shared();
    ~AccessTokenWriter();
    Q_DISABLE_COPY(AccessTokenWriter)

    void run(std::function<void()> write);
    // Runs work on the thread after what was handed over before, and waits
    // for it; at once when called there.
    void runAndWait(const std::function<void()> &work);
    void flush();
    void stop();

private:
    void start();
    // On the thread: runs the writes handed over, oldest first. A write
    // waits for the secret store in an event loop of its own, where the
    // next one must not start.
    void drain();

    QMutex m_mutex;
    QWaitCondition m_idle;
    std::deque<std::function<void()>> m_writes;
    int m_waiting = 0; // handed over and not finished
    bool m_draining = false; // the thread's own
    bool m_stopped = false;
    bool m_stopsWithApplication = false;
    std::unique_ptr<QThread> m_thread;
    // Lives on the thread: the writes run in its context.
    std::unique_ptr<QObject> m_context;
};
