#pragma once

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads of one owner for work split into strips (a picture scaled and
// encoded in horizontal bands), kept between runs and ended with their
// owner. A run can be announced (Standby) a little before its work is
// there, e.g. while a grab is being answered: the threads are then already
// running when the work comes, where waking sleeping threads one by one
// costs more than a strip of the work itself.
class StripWorkers
{
public:
    // threads: how many besides the caller of run(); -1 takes one per
    // processor but the caller's. None gives a run on the caller alone.
    explicit StripWorkers(int threads = -1);
    ~StripWorkers();
    StripWorkers(const StripWorkers &) = delete;
    StripWorkers &operator=(const StripWorkers &) = delete;

    // How many strips run at once: the threads and the caller.
    int concurrency() const { return m_wanted + 1; }

    // Calls work(0) ... work(count - 1), each once, on the threads and the
    // caller, and returns when all have returned. Runs from several
    // threads take turns. work must not call run() of the same workers.
    void run(int count, const std::function<void(int)> &work);
    // The same on workers, or on the global thread pool without them.
    static void run(StripWorkers *workers, int count, const std::function<void(int)> &work);
    // How many strips run at once on workers, or on the global thread pool
    // (one per processor, at most kMaxPooled: the pool serves others too).
    static int concurrency(const StripWorkers *workers);
    static constexpr int kMaxPooled = 8;

    // While one lives, and for at most the time given, idle threads yield
    // the processor instead of sleeping, so that the next run starts on
    // threads that are running. Its constructor costs the caller one
    // wake-up: the threads wake each other.
    class Standby
    {
    public:
        explicit Standby(StripWorkers *workers, int maxMs = kStandbyMs);
        ~Standby();
        Standby(const Standby &) = delete;
        Standby &operator=(const Standby &) = delete;

    private:
        StripWorkers *m_workers;
    };
    // A grab answers in a few milliseconds: a standby that has not ended
    // by then has a slow server and is not worth the processors.
    static constexpr int kStandbyMs = 12;

private:
    void startThreads();
    // seen: the generation of the last batch that is not the thread's.
    void loop(quint32 seen);
    bool standingBy() const;
    // Runs the current batch's strips that are left; true when this
    // thread finished the batch's last one.
    bool workThrough(quint32 generation);

    const int m_wanted;
    std::mutex m_startLock;
    std::vector<std::thread> m_threads; // started on first use

    std::mutex m_lock;
    std::condition_variable m_changed; // for the threads: a batch, a standby, the end
    std::condition_variable m_done; // for run(): the batch's last strip returned
    bool m_stop = false;
    int m_sleeping = 0; // threads waiting on m_changed

    std::mutex m_runLock; // one run at a time
    // The batch: generation (high 32 bits), strips handed out (middle 16)
    // and its count (low 16), changed in one step so that a thread late
    // for one batch cannot take a strip of the next.
    std::atomic<quint64> m_batch {0};
    const std::function<void(int)> *m_work = nullptr;
    std::atomic<int> m_left {0}; // strips of the batch not yet returned
    std::atomic<int> m_standbys {0};
    std::atomic<qint64> m_standbyUntil {0}; // steady clock, nanoseconds
};
