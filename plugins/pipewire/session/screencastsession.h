#pragma once

#include "streaminfo.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <atomic>

class QDBusServiceWatcher;

// One screen-cast conversation with a compositor service on the session bus,
// which ends in one PipeWire stream per screen. A capture device starts it,
// waits for ready() or failed() and then connects PipeWire to the streams.
//
// start() may be called on any thread; the replies of the service are handled
// on the thread the session lives in. Exactly one of ready() and failed() is
// emitted, once; both are emitted on the thread that made the decision.
class ScreenCastSession : public QObject
{
    Q_OBJECT

public:
    enum class Mode { Live, Screenshot };

    ~ScreenCastSession() override;

    // Begins the conversation. False when it failed at once (failed() has
    // then been emitted); true while it goes on or has succeeded.
    virtual bool start() = 0;
    // Ends the session at the service; later calls do nothing.
    virtual void close() = 0;

    Mode mode() const { return m_mode; }
    bool isFinished() const { return m_finished.load(); }
    bool hasFailed() const { return m_failed.load(); }

    // The session's streams, ordered by their left edges; empty before
    // ready().
    QList<StreamInfo> streams() const;
    // The PipeWire remote to connect to, whose ownership passes to the caller;
    // -1 when there is none (connect to the default daemon then). The session
    // closes a descriptor that nobody took.
    int takeRemoteFd();

signals:
    void ready();
    void failed();

protected:
    ScreenCastSession(Mode mode, const QString &service, QObject *parent);

    void succeed(const QList<StreamInfo> &streams, int remoteFd);
    void fail();

private:
    void serviceLeft();

    const Mode m_mode;
    const QString m_service;
    QDBusServiceWatcher *m_watcher = nullptr;
    std::atomic<bool> m_finished {false};
    std::atomic<bool> m_failed {false};
    mutable QMutex m_lock;
    QList<StreamInfo> m_streams;
    int m_remoteFd = -1;
};
