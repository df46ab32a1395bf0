#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

// Reports every thumbnail the render pool finished: its key and the
// screenshot id or recording path it shows. Lives on the GUI thread; the
// render pool owns it.
//
// A tile that waits for one thumbnail says so with waitFor() instead of
// listening to every report: it is told once, when its key is next
// reported, and a gallery of hundreds of tiles does not wake each of them
// for every thumbnail rendered.
class ThumbnailNotifier : public QObject
{
    Q_OBJECT

public:
    using Call = std::function<void(const QString &key)>;

    // Emits rendered on the notifier's thread; callable from any thread.
    void notifyRendered(const QString &key, const QString &idOrPath, bool video);

    // GUI thread: calls call once, the next time key is reported. A waiter
    // waits for one key at a time: waiting for another replaces the one it
    // waited for, and waiting again for the same key changes nothing. A
    // waiter that goes away calls stopWaiting() first.
    void waitFor(const QString &key, const QObject *waiter, Call call);
    void stopWaiting(const QObject *waiter);
    // The waiters of key, and of any key.
    int waiterCount(const QString &key) const { return m_byKey.value(key).size(); }
    int waiterCount() const { return m_byWaiter.size(); }

signals:
    void rendered(const QString &key, const QString &idOrPath, bool video);

private:
    struct Waiting
    {
        QString key;
        Call call;
    };

    void deliver(const QString &key, const QString &idOrPath, bool video);
    void forget(const QObject *waiter, const QString &key);

    QHash<const QObject *, Waiting> m_byWaiter;
    QHash<QString, QVector<const QObject *>> m_byKey;
};
