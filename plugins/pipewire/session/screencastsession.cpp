#include "screencastsession.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QMetaMethod>
#include <QtDebug>

#include <unistd.h>

ScreenCastSession::ScreenCastSession(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<StreamInfo>();
    qRegisterMetaType<QList<StreamInfo>>();
}

ScreenCastSession::~ScreenCastSession() = default;

void ScreenCastSession::watchService(const QString &service)
{
    auto *watcher = new QDBusServiceWatcher(service, QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this, service] {
        if (!isFinished())
            fail(service + QStringLiteral(" left the session bus during the screen-cast set-up"));
    });
}

void ScreenCastSession::succeed(const QList<StreamInfo> &streams, int remoteFd,
                                const QString &gnomeStreamPath)
{
    // Nobody takes a remote that arrives after the end or that nobody
    // listens for: close it rather than leak it.
    const bool heard = isSignalConnected(QMetaMethod::fromSignal(&ScreenCastSession::started));
    if (m_finished.exchange(true) || !heard) {
        if (remoteFd >= 0)
            ::close(remoteFd);
        return;
    }
    emit started(streams, remoteFd, gnomeStreamPath);
}

void ScreenCastSession::fail(const QString &message)
{
    if (m_finished.exchange(true))
        return;
    m_failed = true;
    emit failed(message);
}
