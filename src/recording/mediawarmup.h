#pragma once

#include <QObject>

#include <functional>
#include <thread>

// Gets the sound and video library ready on a thread of its own: loads it,
// then starts GStreamer, Qt Multimedia's back end, which on its first start
// in a profile (or after a plugin changed) scans every plugin into its
// registry, half a second here. The first recorder made on the GUI thread
// then finds both done instead of doing them there.
//
// GStreamer guards its own start with a lock and may be started from any
// thread; Qt's start, later on the GUI thread, finds it done. The worker
// touches no object of Qt Multimedia. The voice recorder waits for
// finished() when it is made while the warm-up runs (QtVoiceRecorderDevice).
//
// Started as a sign-in goes out. One per process, in the hub (shared()).
// GUI thread only.
class MediaWarmUp : public QObject
{
    Q_OBJECT

public:
    explicit MediaWarmUp(QObject *parent = nullptr);
    ~MediaWarmUp() override;

    static MediaWarmUp &shared();

    // Starts the thread, once; later calls do nothing.
    void start();
    // Started and finished() not yet emitted.
    bool isRunning() const { return m_state == State::Running; }
    bool isFinished() const { return m_state == State::Finished; }
    // Waits for the thread; emits finished() now if it has not been.
    void finish();

    // Runs on the warm-up thread before its work (tests hold it there).
    void setBeforeWork(std::function<void()> hook) { m_beforeWork = std::move(hook); }

signals:
    // The library and GStreamer are ready, or failed (logged).
    void finished();

private:
    enum class State { Idle, Running, Finished };

    void work();
    void onWorkDone();

    State m_state = State::Idle;
    std::function<void()> m_beforeWork;
    std::thread m_thread;
};
