#include "muttersession.h"

#include "desktoplayout.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QtDebug>

namespace {

const QString mutterService = QStringLiteral("org.gnome.Mutter.ScreenCast");
const QString mutterPath = QStringLiteral("/org/gnome/Mutter/ScreenCast");
const QString screenCastInterface = QStringLiteral("org.gnome.Mutter.ScreenCast");
const QString sessionInterface = QStringLiteral("org.gnome.Mutter.ScreenCast.Session");
const QString streamInterface = QStringLiteral("org.gnome.Mutter.ScreenCast.Stream");
const QString streamAdded = QStringLiteral("PipeWireStreamAdded");

QString replyPath(const QDBusMessage &reply)
{
    return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

} // namespace

MutterSession::MutterSession(Mode mode, QObject *parent)
    : ScreenCastSession(mode, mutterService, parent)
{ }

MutterSession::~MutterSession()
{
    close();
}

bool MutterSession::start()
{
    if (createSession() && recordArea() && subscribe() && startSession())
        return true;
    fail();
    return false;
}

void MutterSession::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_subscribed) {
        const bool done = QDBusConnection::sessionBus().disconnect(mutterService, m_streamPath,
                                                                   streamInterface, streamAdded,
                                                                   this, SLOT(onStreamAdded(uint)));
        qDebug().nospace() << "bus Discconect " << (done ? "true" : "false");
        m_subscribed = false;
    }
    if (!m_sessionPath.isEmpty())
        call(m_sessionPath, sessionInterface, QStringLiteral("Stop"), {});
}

bool MutterSession::createSession()
{
    QDBusMessage reply;
    if (!call(mutterPath, screenCastInterface, QStringLiteral("CreateSession"), {QVariantMap()},
              &reply))
        return false;
    m_sessionPath = replyPath(reply);
    if (m_sessionPath.isEmpty()) {
        qInfo() << "Mutter's CreateSession gave no session path";
        return false;
    }
    return true;
}

bool MutterSession::recordArea()
{
    const QRect desktop = DesktopLayout::virtualGeometry();
    QVariantMap properties;
    properties.insert(QStringLiteral("cursor-mode"), 0);
    properties.insert(QStringLiteral("is-recording"), true);
    const QVariantList args {desktop.left(), desktop.top(), desktop.width(), desktop.height(),
                             properties};
    QDBusMessage reply;
    if (!call(m_sessionPath, sessionInterface, QStringLiteral("RecordArea"), args, &reply))
        return false;
    m_streamPath = replyPath(reply);
    if (m_streamPath.isEmpty()) {
        qInfo() << "Mutter's RecordArea gave no stream path";
        return false;
    }
    qDebug().noquote() << "Mutter stream" << m_streamPath << "of" << mutterService;
    return true;
}

bool MutterSession::subscribe()
{
    m_subscribed = QDBusConnection::sessionBus().connect(
        mutterService, m_streamPath, streamInterface, streamAdded, this, SLOT(onStreamAdded(uint)));
    if (!m_subscribed)
        qInfo() << "Cannot subscribe to Mutter's stream";
    return m_subscribed;
}

bool MutterSession::startSession()
{
    return call(m_sessionPath, sessionInterface, QStringLiteral("Start"), {});
}

void MutterSession::onStreamAdded(uint nodeId)
{
    if (isFinished()) {
        qDebug() << "Ignoring a further Mutter stream node" << nodeId;
        return;
    }
    StreamInfo info;
    info.nodeId = nodeId;
    info.geometry = DesktopLayout::virtualGeometry();
    succeed({info}, -1);
}

bool MutterSession::call(const QString &path, const QString &interface, const QString &method,
                         const QVariantList &args, QDBusMessage *reply)
{
    QDBusMessage message = QDBusMessage::createMethodCall(mutterService, path, interface, method);
    message.setArguments(args);
    const QDBusMessage answer = QDBusConnection::sessionBus().call(message);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        qInfo().noquote() << "Error:" << answer.errorName() << ":" << answer.errorMessage();
        return false;
    }
    if (reply)
        *reply = answer;
    return true;
}
