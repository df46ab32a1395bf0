#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class AnimationClock;
class ClockTimer;

// Reports every thumbnail the render pool finished: its key and the
// screenshot id or recording path it shows. Lives on the GUI thread; the
// render pool owns it.
//
// A tile that waits for one thumbnail says so with waitFor() instead of
// listening to every report: it is told once, when its key is next
// reported, and a gallery of hundreds of tiles does not wake each of them
// for every thumbnail rendered.
//
// The reports go out at most once a frame, each time all that came since:
// the tiles they reach repaint in one pass. A report after a frame without
// any goes out at once.
class ThumbnailNotifier : public QObject
{
    Q_OBJECT

public:
    using Call = std::function<void(const QString &key)>;
    static constexpr int FrameMs = 16;

    explicit ThumbnailNotifier(QObject *parent = nullptr);
    ~ThumbnailNotifier() override;

    // The clock of the frames; nullptr: the monotonic clock (tests give
    // their own). GUI thread.
    void setClock(AnimationClock *clock);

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
    struct Report
    {
        QString key;
        QString idOrPath;
        bool video = false;
    };

    // Delivers the reports now, or at the end of the frame of the last
    // delivery.
    void schedule();
    void deliverPending();
    void deliver(const QString &key, const QString &idOrPath, bool video);
    void forget(const QObject *waiter, const QString &key);

    QMutex m_mutex; // m_pending, m_scheduled
    QVector<Report> m_pending;
    bool m_scheduled = false; // a delivery of m_pending is on its way
    AnimationClock *m_clock = nullptr;
    ClockTimer *m_frame = nullptr; // made on first use
    qint64 m_lastDelivery = 0;
    bool m_delivered = false;
    QHash<const QObject *, Waiting> m_byWaiter;
    QHash<QString, QVector<const QObject *>> m_byKey;
};
