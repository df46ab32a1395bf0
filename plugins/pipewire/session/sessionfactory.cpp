#include "sessionfactory.h"

#include "muttersession.h"
#include "portalsession.h"

#include <QtDebug>

ScreenCastSession *SessionFactory::create(bool gnome, bool screenshot, qint64 deviceId)
{
    qDebug().noquote() << "Screen-cast session of device" << deviceId << "through"
                       << (gnome ? "Mutter" : "the desktop portal");
    if (gnome)
        return new MutterSession;
    return new PortalSession(screenshot ? PortalSession::Mode::Screenshot
                                        : PortalSession::Mode::Live);
}
