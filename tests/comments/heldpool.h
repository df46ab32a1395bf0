#pragma once

#include <QSemaphore>
#include <QThreadPool>

// Holds the global thread pool while it lives: the pool gets one thread, and
// that thread waits, so work handed to QtConcurrent meanwhile (the copy of a
// file to attach, the encoding of a picture) waits too. The moment before
// such work ends, made to last as long as a test needs it.
class HeldPool
{
public:
    HeldPool()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] { m_gate.acquire(); });
    }
    ~HeldPool()
    {
        m_gate.release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

private:
    const int m_threads;
    QSemaphore m_gate;
};
