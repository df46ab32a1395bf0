#include "screencastsession.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QMutexLocker>
#include <QtDebug>

#include <unistd.h>

ScreenCastSession::ScreenCastSession(Mode mode, const QString &service, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
    , m_service(service)
    , m_watcher(new QDBusServiceWatcher(service, QDBusConnection::sessionBus(),
                                        QDBusServiceWatcher::WatchForUnregistration, this))
{
    // A service that leaves the bus during the set-up would never answer:
    // give up instead of waiting for ever.
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            &ScreenCastSession::serviceLeft);
}

ScreenCastSession::~ScreenCastSession()
{
    if (m_remoteFd >= 0)
        ::close(m_remoteFd);
}

QList<StreamInfo> ScreenCastSession::streams() const
{
    QMutexLocker locker(&m_lock);
    return m_streams;
}

int ScreenCastSession::takeRemoteFd()
{
    QMutexLocker locker(&m_lock);
    const int fd = m_remoteFd;
    m_remoteFd = -1;
    return fd;
}

void ScreenCastSession::succeed(const QList<StreamInfo> &streams, int remoteFd)
{
    if (m_finished.exchange(true)) {
        if (remoteFd >= 0)
            ::close(remoteFd);
        return;
    }
    {
        QMutexLocker locker(&m_lock);
        m_streams = streams;
        m_remoteFd = remoteFd;
    }
    emit ready();
}

void ScreenCastSession::fail()
{
    if (m_finished.exchange(true))
        return;
    m_failed = true;
    emit failed();
}

void ScreenCastSession::serviceLeft()
{
    if (isFinished())
        return;
    qInfo().noquote() << m_service << "left the session bus during the screen cast set-up";
    fail();
}
