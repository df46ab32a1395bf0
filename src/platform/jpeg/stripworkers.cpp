#include "stripworkers.h"

#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <chrono>
#include <numeric>

#include <pthread.h>

namespace {

constexpr quint64 kFieldMask = 0xFFFF;
constexpr int kMaxBatch = int(kFieldMask);
// How long run() yields for its last strips before it sleeps: about a
// strip's work; a strip that takes longer is not worth the processor.
constexpr auto kDoneYield = std::chrono::milliseconds(3);

qint64 now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

quint32 generationOf(quint64 batch)
{
    return quint32(batch >> 32);
}

} // namespace

StripWorkers::StripWorkers(int threads)
    : m_wanted(std::max(0, threads < 0 ? QThread::idealThreadCount() - 1 : threads))
{ }

StripWorkers::~StripWorkers()
{
    {
        std::lock_guard<std::mutex> locked(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

// On first use: an owner that never shoots costs no threads.
void StripWorkers::startThreads()
{
    std::lock_guard<std::mutex> locked(m_startLock);
    if (int(m_threads.size()) == m_wanted)
        return;
    // The batches so far are not theirs; one that comes while they start is.
    const quint32 seen = generationOf(m_batch.load(std::memory_order_acquire));
    m_threads.reserve(std::size_t(m_wanted));
    while (int(m_threads.size()) < m_wanted)
        m_threads.emplace_back([this, seen] { loop(seen); });
}

bool StripWorkers::standingBy() const
{
    return m_standbys.load(std::memory_order_acquire) > 0
        && now() < m_standbyUntil.load(std::memory_order_acquire);
}

bool StripWorkers::workThrough(quint32 generation)
{
    bool last = false;
    quint64 batch = m_batch.load(std::memory_order_acquire);
    for (;;) {
        const quint64 handedOut = (batch >> 16) & kFieldMask;
        if (generationOf(batch) != generation || handedOut >= (batch & kFieldMask))
            return last;
        if (!m_batch.compare_exchange_weak(batch, batch + (quint64(1) << 16),
                                           std::memory_order_acq_rel))
            continue;
        // The strip is this thread's: run() waits for it, so the work
        // stays valid until it returns.
        (*m_work)(int(handedOut));
        last = m_left.fetch_sub(1, std::memory_order_acq_rel) == 1;
        batch = m_batch.load(std::memory_order_acquire);
    }
}

void StripWorkers::loop(quint32 seen)
{
    pthread_setname_np(pthread_self(), "strips");
    for (;;) {
        // A standby keeps the thread running, yielding to any other work.
        while (generationOf(m_batch.load(std::memory_order_acquire)) == seen && standingBy())
            std::this_thread::yield();
        quint32 generation = generationOf(m_batch.load(std::memory_order_acquire));
        if (generation == seen) {
            std::unique_lock<std::mutex> locked(m_lock);
            ++m_sleeping;
            m_changed.wait(locked, [&] {
                return m_stop || generationOf(m_batch.load()) != seen || standingBy();
            });
            --m_sleeping;
            if (m_stop)
                return;
            const bool more = m_sleeping > 0;
            locked.unlock();
            // Woken one by one, each wakes two more: the one who asked
            // pays for one wake-up only.
            if (more) {
                m_changed.notify_one();
                m_changed.notify_one();
            }
            generation = generationOf(m_batch.load(std::memory_order_acquire));
            if (generation == seen)
                continue; // a standby
        }
        seen = generation;
        if (workThrough(generation)) {
            std::lock_guard<std::mutex> locked(m_lock);
            m_done.notify_all();
        }
    }
}

void StripWorkers::run(int count, const std::function<void(int)> &work)
{
    if (count <= 0)
        return;
    if (m_wanted == 0 || count == 1) {
        for (int i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::lock_guard<std::mutex> turn(m_runLock);
    startThreads();
    for (int first = 0; first < count; first += kMaxBatch) {
        const int strips = std::min(kMaxBatch, count - first);
        const std::function<void(int)> part = [&](int i) {
            work(first + i);
        };
        quint32 generation = 0;
        bool wake = false;
        {
            std::lock_guard<std::mutex> locked(m_lock);
            m_work = &part;
            m_left.store(strips, std::memory_order_relaxed);
            generation = generationOf(m_batch.load()) + 1;
            m_batch.store(quint64(generation) << 32 | quint64(strips), std::memory_order_release);
            wake = m_sleeping > 0;
        }
        if (wake)
            m_changed.notify_one();
        if (workThrough(generation))
            continue;
        const qint64 yieldUntil
            = now() + std::chrono::duration_cast<std::chrono::nanoseconds>(kDoneYield).count();
        while (m_left.load(std::memory_order_acquire) > 0 && now() < yieldUntil)
            std::this_thread::yield();
        std::unique_lock<std::mutex> locked(m_lock);
        m_done.wait(locked, [this] { return m_left.load(std::memory_order_acquire) == 0; });
    }
}

void StripWorkers::run(StripWorkers *workers, int count, const std::function<void(int)> &work)
{
    if (workers) {
        workers->run(count, work);
        return;
    }
    std::vector<int> indices(std::size_t(std::max(0, count)));
    std::iota(indices.begin(), indices.end(), 0);
    QtConcurrent::blockingMap(indices, [&](int i) { work(i); });
}

int StripWorkers::concurrency(const StripWorkers *workers)
{
    return workers ? workers->concurrency() : qBound(1, QThread::idealThreadCount(), kMaxPooled);
}

StripWorkers::Standby::Standby(StripWorkers *workers, int maxMs)
    : m_workers(workers)
{
    if (!m_workers || m_workers->m_wanted == 0)
        return;
    m_workers->startThreads();
    const qint64 until = now() + qint64(maxMs) * 1000000;
    qint64 before = m_workers->m_standbyUntil.load();
    while (before < until && !m_workers->m_standbyUntil.compare_exchange_weak(before, until)) { }
    bool wake = false;
    {
        std::lock_guard<std::mutex> locked(m_workers->m_lock);
        m_workers->m_standbys.fetch_add(1, std::memory_order_acq_rel);
        wake = m_workers->m_sleeping > 0;
    }
    if (wake)
        m_workers->m_changed.notify_one();
}

StripWorkers::Standby::~Standby()
{
    if (m_workers && m_workers->m_wanted > 0)
        m_workers->m_standbys.fetch_sub(1, std::memory_order_acq_rel);
}
