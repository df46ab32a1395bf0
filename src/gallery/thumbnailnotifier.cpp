#include "gallery/thumbnailnotifier.h"

#include "widgets/animationclock.h"

#include <QMutexLocker>

ThumbnailNotifier::ThumbnailNotifier(QObject *parent)
    : QObject(parent)
{ }

ThumbnailNotifier::~ThumbnailNotifier() = default;

void ThumbnailNotifier::setClock(AnimationClock *clock)
{
    m_clock = clock;
    if (m_frame)
        m_frame->setClock(clock);
}

void ThumbnailNotifier::notifyRendered(const QString &key, const QString &idOrPath, bool video)
{
    {
        QMutexLocker lock(&m_mutex);
        m_pending.append({key, idOrPath, video});
        if (m_scheduled)
            return;
        m_scheduled = true;
    }
    QMetaObject::invokeMethod(this, &ThumbnailNotifier::schedule, Qt::QueuedConnection);
}

void ThumbnailNotifier::schedule()
{
    const qint64 since = AnimationClock::timeOf(m_clock) - m_lastDelivery;
    if (!m_delivered || since >= FrameMs) {
        deliverPending();
        return;
    }
    if (!m_frame) {
        // Made here, on the notifier's thread: the notifier may be made on
        // another one and moved.
        m_frame = new ClockTimer(this);
        m_frame->setClock(m_clock);
        m_frame->setSingleShot(true);
        connect(m_frame, &ClockTimer::timeout, this, &ThumbnailNotifier::deliverPending);
    }
    m_frame->setInterval(int(FrameMs - since));
    m_frame->start();
}

void ThumbnailNotifier::deliverPending()
{
    m_lastDelivery = AnimationClock::timeOf(m_clock);
    m_delivered = true;
    QVector<Report> reports;
    {
        QMutexLocker lock(&m_mutex);
        reports.swap(m_pending);
        m_scheduled = false;
    }
    for (const Report &report : qAsConst(reports))
        deliver(report.key, report.idOrPath, report.video);
}

void ThumbnailNotifier::waitFor(const QString &key, const QObject *waiter, Call call)
{
    auto found = m_byWaiter.find(waiter);
    if (found != m_byWaiter.end()) {
        if (found->key == key)
            return;
        forget(waiter, found->key);
        found->key = key;
        found->call = std::move(call);
    } else {
        m_byWaiter.insert(waiter, {key, std::move(call)});
    }
    m_byKey[key].append(waiter);
}

void ThumbnailNotifier::stopWaiting(const QObject *waiter)
{
    const auto found = m_byWaiter.constFind(waiter);
    if (found == m_byWaiter.constEnd())
        return;
    forget(waiter, found->key);
    m_byWaiter.erase(found);
}

void ThumbnailNotifier::forget(const QObject *waiter, const QString &key)
{
    const auto found = m_byKey.find(key);
    if (found == m_byKey.end())
        return;
    found->removeOne(waiter);
    if (found->isEmpty())
        m_byKey.erase(found);
}

void ThumbnailNotifier::deliver(const QString &key, const QString &idOrPath, bool video)
{
    // Taken out first: a call may wait again, for this key or another, and
    // may end another waiter.
    const QVector<const QObject *> waiters = m_byKey.take(key);
    for (const QObject *waiter : waiters) {
        const auto found = m_byWaiter.find(waiter);
        if (found == m_byWaiter.end() || found->key != key)
            continue;
        const Call call = std::move(found->call);
        m_byWaiter.erase(found);
        call(key);
    }
    emit rendered(key, idOrPath, video);
}
