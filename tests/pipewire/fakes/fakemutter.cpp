#include "fakemutter.h"

#include <QDBusObjectPath>
#include <QMutexLocker>

namespace {
const QString rootPath = QStringLiteral("/org/gnome/Mutter/ScreenCast");
const QString screenCastInterface = QStringLiteral("org.gnome.Mutter.ScreenCast");
const QString sessionInterface = QStringLiteral("org.gnome.Mutter.ScreenCast.Session");
const QString streamInterface = QStringLiteral("org.gnome.Mutter.ScreenCast.Stream");
} // namespace

const QString FakeMutter::sessionPath = QStringLiteral("/org/gnome/Mutter/ScreenCast/Session/u1");
const QString FakeMutter::streamPath = QStringLiteral("/org/gnome/Mutter/ScreenCast/Stream/u1");

FakeMutter::FakeMutter()
    : FakeBusService(QStringLiteral("org.gnome.Mutter.ScreenCast"), rootPath)
{ }

FakeMutter::~FakeMutter()
{
    stop();
}

void FakeMutter::setScript(const Script &script)
{
    QMutexLocker locker(&m_lock);
    m_script = script;
}

QList<FakeCall> FakeMutter::calls() const
{
    QMutexLocker locker(&m_lock);
    return m_calls;
}

void FakeMutter::clearCalls()
{
    QMutexLocker locker(&m_lock);
    m_calls.clear();
}

void FakeMutter::announce(quint32 nodeId)
{
    QDBusMessage signal = QDBusMessage::createSignal(streamPath, streamInterface,
                                                     QStringLiteral("PipeWireStreamAdded"));
    signal << nodeId;
    send(signal);
}

bool FakeMutter::handleMessage(const QDBusMessage &message)
{
    Script script;
    {
        QMutexLocker locker(&m_lock);
        m_calls.append({message.path(), message.interface(), message.member(),
                        demarshalledArguments(message.arguments())});
        script = m_script;
    }
    const QString member = message.member();
    const bool known = (message.path() == rootPath && message.interface() == screenCastInterface
                        && member == QLatin1String("CreateSession"))
        || (message.path() == sessionPath && message.interface() == sessionInterface);
    if (!known)
        return false;
    if (script.failing.contains(member)) {
        send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                      member + QStringLiteral(" refused")));
        return true;
    }
    if (member == QLatin1String("CreateSession"))
        send(message.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
    else if (member == QLatin1String("RecordArea"))
        send(message.createReply(QVariant::fromValue(QDBusObjectPath(streamPath))));
    else
        send(message.createReply());
    if (member == QLatin1String("Start") && script.announceStream)
        announce(script.nodeId);
    return true;
}
