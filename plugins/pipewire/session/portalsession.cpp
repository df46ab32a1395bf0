#include "portalsession.h"

#include "desktoplayout.h"
#include "portalresults.h"
#include "restoretokens.h"
#include "uniqueid.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QMutexLocker>
#include <QtDebug>

#include <fcntl.h>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenCastInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

QString newToken()
{
    return QStringLiteral("tavou%1").arg(UniqueId::next());
}

QDBusMessage screenCastCall(const QString &method, const QVariantList &args)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(portalService, portalPath, screenCastInterface, method);
    call.setArguments(args);
    return call;
}

void logError(const QDBusMessage &reply)
{
    qInfo().noquote() << "Error:" << reply.errorName() << ":" << reply.errorMessage();
}

} // namespace

PortalSession::PortalSession(Mode mode, QObject *parent)
    : ScreenCastSession(mode, portalService, parent)
{ }

PortalSession::~PortalSession()
{
    close();
}

QString PortalSession::operationName(Operation operation)
{
    switch (operation) {
    case Operation::None:
        return QStringLiteral("NoOperation");
    case Operation::CreateSession:
        return QStringLiteral("CreateSession");
    case Operation::SelectSources:
        return QStringLiteral("SelectSources");
    case Operation::Start:
        return QStringLiteral("StartStream");
    case Operation::OpenPipeWireRemote:
        return QStringLiteral("OpenPipeWireRemote");
    }
    return QString();
}

PortalSession::Operation PortalSession::operation() const
{
    QMutexLocker locker(&m_requestLock);
    return m_operation;
}

bool PortalSession::start()
{
    if (!subscribe()) {
        failWith(QStringLiteral("Cannot subscribe to the portal's responses"));
        return false;
    }
    createSession();
    return !hasFailed();
}

void PortalSession::close()
{
    if (m_closed)
        return;
    m_closed = true;
    setOperation(Operation::None);
    if (m_subscribed) {
        QDBusConnection::sessionBus().disconnect(portalService, QString(), requestInterface,
                                                 QStringLiteral("Response"), this,
                                                 SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
        m_subscribed = false;
    }
    if (m_sessionHandle.isEmpty())
        return;
    qDebug().noquote() << "Closing portal session" << m_sessionHandle;
    QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(
        portalService, m_sessionHandle, sessionInterface, QStringLiteral("Close")));
}

bool PortalSession::subscribe()
{
    // Only signals from the owner of the portal's name reach the slot; the
    // slot then checks the request path.
    m_subscribed = QDBusConnection::sessionBus().connect(
        portalService, QString(), requestInterface, QStringLiteral("Response"), this,
        SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
    return m_subscribed;
}

void PortalSession::onResponse(uint response, const QVariantMap &results,
                               const QDBusMessage &message)
{
    Operation operation;
    {
        QMutexLocker locker(&m_requestLock);
        if (m_operation == Operation::None || message.path() != m_requestPath)
            return;
        operation = m_operation;
        m_requestPath.clear();
    }
    if (response != 0) {
        qDebug().noquote() << "Operation" << operationName(operation) << "failed with result"
                           << response;
        failWith();
        return;
    }
    switch (operation) {
    case Operation::CreateSession: {
        const QString handle = PortalResults::sessionHandle(results);
        if (handle.isEmpty())
            failWith(QStringLiteral("The portal gave no session handle"));
        else
            selectSources(handle);
        break;
    }
    case Operation::SelectSources:
        startStream();
        break;
    case Operation::Start:
        streamStarted(results);
        break;
    case Operation::OpenPipeWireRemote:
    case Operation::None:
        setOperation(Operation::None);
        break;
    }
}

void PortalSession::createSession()
{
    qInfo() << "Creating screen cast session";
    const QString token = newToken();
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("session_handle_token"), newToken());
    if (!request(Operation::CreateSession, QStringLiteral("CreateSession"), {options}, token))
        failWith();
}

void PortalSession::selectSources(const QString &handle)
{
    qInfo() << "Selecting sources";
    m_sessionHandle = handle;
    setOperation(Operation::SelectSources);
    // A screenshot session offers the kept token on its first call only: a
    // portal that rejects it is asked again without one.
    const QString restoreToken = mode() == Mode::Screenshot
        ? RestoreTokens::lookup(DesktopLayout::screenCount())
        : QString();
    const QString *offered = mode() == Mode::Screenshot ? &restoreToken : nullptr;
    for (int call = 0; call < maxSelectSourcesCalls; ++call) {
        QVariantMap options = selectOptions(call == 0 ? offered : nullptr);
        const QString token = options.value(QStringLiteral("handle_token")).toString();
        const QVariantList args {QVariant::fromValue(QDBusObjectPath(handle)), options};
        if (request(Operation::SelectSources, QStringLiteral("SelectSources"), args, token))
            return;
    }
    failWith(QStringLiteral("SelectSources failed %1 times").arg(maxSelectSourcesCalls));
}

QVariantMap PortalSession::selectOptions(const QString *restoreToken) const
{
    const bool live = mode() == Mode::Live;
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), newToken());
    options.insert(QStringLiteral("types"), 1u);
    // All monitors in both modes: a screenshot covers every screen.
    options.insert(QStringLiteral("multiple"), true);
    options.insert(QStringLiteral("cursor_mode"), 1u);
    options.insert(QStringLiteral("persist_mode"), live ? 0u : 2u);
    if (restoreToken)
        options.insert(QStringLiteral("restore_token"), *restoreToken);
    return options;
}

void PortalSession::startStream()
{
    qInfo() << "Starting stream";
    const QString token = newToken();
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    const QVariantList args {QVariant::fromValue(QDBusObjectPath(m_sessionHandle)), QString(),
                             options};
    if (!request(Operation::Start, QStringLiteral("Start"), args, token))
        failWith();
}

void PortalSession::streamStarted(const QVariantMap &results)
{
    const auto streams = PortalResults::streams(results);
    if (!streams) {
        failWith(QStringLiteral("The portal's Start results are malformed"));
        return;
    }
    if (mode() == Mode::Screenshot) {
        const auto token = PortalResults::restoreToken(results);
        if (!token) {
            failWith(QStringLiteral("The portal's Start results are malformed"));
            return;
        }
        // The token grants capture without asking: its length only.
        qDebug() << "restore tok received," << token->size() << "characters";
        RestoreTokens::store(DesktopLayout::screenCount(), *token);
    }
    openPipeWireRemote(*streams);
}

void PortalSession::openPipeWireRemote(const QList<StreamInfo> &streams)
{
    qInfo() << "Open PipeWire remote file descriptor";
    setOperation(Operation::OpenPipeWireRemote);
    const QVariantList args {QVariant::fromValue(QDBusObjectPath(m_sessionHandle)), QVariantMap()};
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        screenCastCall(QStringLiteral("OpenPipeWireRemote"), args));
    setOperation(Operation::None);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qInfo().noquote() << "Error" << reply.errorName() << reply.errorMessage();
        failWith();
        return;
    }
    const auto remote = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
    // The reply's descriptor dies with the reply: keep a duplicate.
    const int fd = remote.isValid() ? ::fcntl(remote.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
    if (fd < 0) {
        failWith(QStringLiteral("The portal gave no PipeWire remote"));
        return;
    }
    qDebug().nospace() << "fd - " << fd;
    succeed(streams, fd);
}

bool PortalSession::request(Operation operation, const QString &method, const QVariantList &args,
                            const QString &token)
{
    // The portal forms the request path from our bus name and the token. The
    // path is known before the call, so a Response that overtakes the reply is
    // not lost.
    const QString expected = requestPath(token);
    setOperation(operation, expected);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(screenCastCall(method, args));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        logError(reply);
        QMutexLocker locker(&m_requestLock);
        if (m_requestPath == expected)
            m_requestPath.clear();
        return false;
    }
    const QString actual = reply.arguments().value(0).value<QDBusObjectPath>().path();
    QMutexLocker locker(&m_requestLock);
    if (!actual.isEmpty() && m_requestPath == expected)
        m_requestPath = actual;
    return true;
}

QString PortalSession::requestPath(const QString &token) const
{
    QString sender = QDBusConnection::sessionBus().baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void PortalSession::setOperation(Operation operation, const QString &requestPath)
{
    QMutexLocker locker(&m_requestLock);
    m_operation = operation;
    m_requestPath = requestPath;
}

void PortalSession::failWith(const QString &reason)
{
    if (!reason.isEmpty())
        qInfo().noquote() << reason;
    setOperation(Operation::None);
    fail();
}
