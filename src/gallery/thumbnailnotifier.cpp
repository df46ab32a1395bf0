#include "gallery/thumbnailnotifier.h"

void ThumbnailNotifier::notifyRendered(const QString &key, const QString &idOrPath, bool video)
{
    QMetaObject::invokeMethod(
        this, [this, key, idOrPath, video] { deliver(key, idOrPath, video); },
        Qt::QueuedConnection);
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
