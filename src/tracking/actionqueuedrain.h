#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class ActionQueue;

// Waits until a queue has sent what it holds, then calls back once: when
// the queue runs empty, when it has to wait for a retry (the service cannot
// be reached, a failure), or when limitMs pass first (a slow service). What
// is not sent by then stays in the queue's table for its next run.
class ActionQueueDrain : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultLimitMs = 10000;

    explicit ActionQueueDrain(ActionQueue &queue, QObject *parent = nullptr);

    void setLimitMs(int ms) { m_limitMs = ms; }
    // done runs at once when the queue holds nothing, else later on this
    // object's thread. A second call while waiting only replaces done.
    void start(std::function<void()> done);
    bool isWaiting() const { return bool(m_done); }

private:
    void finish();

    ActionQueue &m_queue;
    int m_limitMs = kDefaultLimitMs;
    QTimer m_limit;
    std::function<void()> m_done;
};
