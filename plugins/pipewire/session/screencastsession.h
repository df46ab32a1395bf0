#pragma once

#include "streaminfo.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <functional>

// A screen-cast session (the desktop portal's or Mutter's) as a capture
// device sees it: started once, it either hands over its streams and the
// PipeWire remote to read them from, or fails.
//
// start() may be called on any thread; the service's answers are handled on
// the thread the session lives in. One of started() and failed() is emitted,
// once, on the thread that decided.
class ScreenCastSession : public QObject
{
    Q_OBJECT

public:
    explicit ScreenCastSession(QObject *parent = nullptr);
    ~ScreenCastSession() override;

    // Begins asking for the screens. False when the session cannot even be
    // asked for (failed() has then been emitted); started or failed follows
    // otherwise.
    virtual bool start() = 0;

    // Ends the session with its service; later calls do nothing.
    virtual void stop() = 0;

    bool isFinished() const { return m_finished.load(); }
    bool hasFailed() const { return m_failed.load(); }

signals:
    // streams are ordered by their left edges. remoteFd is a PipeWire remote
    // that the receiver takes over (-1: the default daemon); gnomeStreamPath
    // is empty on the portal path.
    void started(const QList<StreamInfo> &streams, int remoteFd, const QString &gnomeStreamPath);
    // message is a line for the receiver to log; empty when the session has
    // logged the failure itself.
    void failed(const QString &message);

protected:
    // A service that leaves the bus before the session has started would
    // never answer: the session fails instead of waiting for ever.
    void watchService(const QString &service);
    void succeed(const QList<StreamInfo> &streams, int remoteFd,
                 const QString &gnomeStreamPath = QString());
    void fail(const QString &message = QString());

private:
    std::atomic<bool> m_finished {false};
    std::atomic<bool> m_failed {false};
};

// Makes the session of a device: gnome as the device's isGnome answered,
// screenshot for one-shot devices, deviceId the device's unique number.
using ScreenCastSessionFactory
    = std::function<ScreenCastSession *(bool gnome, bool screenshot, qint64 deviceId)>;
