#include "actionqueuedrain.h"

#include "tracking/actionqueue.h"

ActionQueueDrain::ActionQueueDrain(ActionQueue &queue, QObject *parent)
    : QObject(parent)
    , m_queue(queue)
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, &ActionQueueDrain::finish);
    // Queued: done may end the queue's owner, which must not happen while
    // the queue is still emitting.
    connect(&m_queue, &ActionQueue::queueEmpty, this, &ActionQueueDrain::finish,
            Qt::QueuedConnection);
    connect(&m_queue, &ActionQueue::retryScheduled, this, &ActionQueueDrain::finish,
            Qt::QueuedConnection);
}

void ActionQueueDrain::start(std::function<void()> done)
{
    const bool waiting = isWaiting();
    m_done = std::move(done);
    if (waiting)
        return;
    if (m_queue.isDrained()) {
        finish();
        return;
    }
    m_limit.start(m_limitMs);
    // A queue waiting to retry tries once more now.
    m_queue.checkNextActionInQueue();
}

void ActionQueueDrain::finish()
{
    m_limit.stop();
    if (!m_done)
        return;
    const std::function<void()> done = std::move(m_done);
    m_done = nullptr;
    done();
}
