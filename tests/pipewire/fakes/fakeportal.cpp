#include "fakeportal.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QMutexLocker>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenCastInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

QString senderPart(const QString &sender)
{
    QString part = sender.mid(1);
    part.replace(QLatin1Char('.'), QLatin1Char('_'));
    return part;
}
} // namespace

QDBusArgument &operator<<(QDBusArgument &arg, const FakePortalStream &stream)
{
    arg.beginStructure();
    arg << stream.nodeId << stream.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, FakePortalStream &stream)
{
    arg.beginStructure();
    arg >> stream.nodeId >> stream.properties;
    arg.endStructure();
    return arg;
}

FakePortalStream FakePortalStream::monitor(quint32 nodeId, QPoint position, QSize size)
{
    FakePortalStream stream;
    stream.nodeId = nodeId;
    stream.properties.insert(QStringLiteral("id"), QString::number(nodeId));
    stream.properties.insert(QStringLiteral("position"), position);
    stream.properties.insert(QStringLiteral("size"), size);
    stream.properties.insert(QStringLiteral("source_type"), 1u);
    return stream;
}

FakePortal::FakePortal()
    : FakeBusService(QStringLiteral("org.freedesktop.portal.Desktop"), portalPath)
{
    qDBusRegisterMetaType<FakePortalStream>();
    qDBusRegisterMetaType<QList<FakePortalStream>>();
    setScript(Script());
}

FakePortal::~FakePortal()
{
    stop();
    if (m_peer >= 0)
        ::close(m_peer);
}

void FakePortal::setScript(const Script &script)
{
    QMutexLocker locker(&m_lock);
    m_script = script;
    if (m_script.startResults.isEmpty())
        m_script.startResults
            = startResults({FakePortalStream::monitor(52, {1920, 0}, {1280, 1024}),
                            FakePortalStream::monitor(51, {0, 0}, {1920, 1080})},
                           QStringLiteral("granted-token-1"));
}

QVariantMap FakePortal::startResults(const QList<FakePortalStream> &streams,
                                     const QVariant &restoreToken)
{
    QVariantMap results;
    results.insert(QStringLiteral("streams"), streamsValue(streams));
    if (restoreToken.isValid())
        results.insert(QStringLiteral("restore_token"), restoreToken);
    return results;
}

QVariant FakePortal::streamsValue(const QList<FakePortalStream> &streams)
{
    return QVariant::fromValue(streams);
}

QList<FakeCall> FakePortal::calls() const
{
    QMutexLocker locker(&m_lock);
    return m_calls;
}

QList<FakeCall> FakePortal::calls(const QString &member) const
{
    QList<FakeCall> matching;
    const auto all = calls();
    for (const FakeCall &call : all) {
        if (call.member == member)
            matching.append(call);
    }
    return matching;
}

void FakePortal::clearCalls()
{
    QMutexLocker locker(&m_lock);
    m_calls.clear();
}

void FakePortal::setPipeWireSocket(const QString &path)
{
    QMutexLocker locker(&m_lock);
    m_socketPath = path;
}

QString FakePortal::requestPath(const QString &sender, const QString &token)
{
    return portalPath + QStringLiteral("/request/") + senderPart(sender) + QLatin1Char('/') + token;
}

void FakePortal::emitResponse(const QString &requestPath, uint code, const QVariantMap &results)
{
    QDBusMessage signal
        = QDBusMessage::createSignal(requestPath, requestInterface, QStringLiteral("Response"));
    signal << code << results;
    send(signal);
}

bool FakePortal::handleMessage(const QDBusMessage &message)
{
    FakeCall call {message.path(), message.interface(), message.member(),
                   demarshalledArguments(message.arguments())};
    {
        QMutexLocker locker(&m_lock);
        m_calls.append(call);
    }
    if (message.interface() == sessionInterface && message.member() == QLatin1String("Close")) {
        send(message.createReply());
        return true;
    }
    if (message.interface() != screenCastInterface || message.path() != portalPath)
        return false;
    const QVariantMap options = call.options(call.args.size() - 1);
    if (message.member() == QLatin1String("CreateSession"))
        createSession(message, options);
    else if (message.member() == QLatin1String("SelectSources"))
        selectSources(message, options);
    else if (message.member() == QLatin1String("Start"))
        startSession(message, options);
    else if (message.member() == QLatin1String("OpenPipeWireRemote"))
        openPipeWireRemote(message);
    else
        return false;
    return true;
}

void FakePortal::createSession(const QDBusMessage &message, const QVariantMap &options)
{
    QVariantMap results;
    {
        QMutexLocker locker(&m_lock);
        results = m_script.createResults;
    }
    if (results.isEmpty()) {
        const QString session = portalPath + QStringLiteral("/session/")
            + senderPart(message.service()) + QLatin1Char('/')
            + options.value(QStringLiteral("session_handle_token")).toString();
        results.insert(QStringLiteral("session_handle"), session);
    }
    answerRequest(message, options.value(QStringLiteral("handle_token")).toString(), results);
}

void FakePortal::selectSources(const QDBusMessage &message, const QVariantMap &options)
{
    bool refuse = false;
    {
        QMutexLocker locker(&m_lock);
        const bool hasToken = !options.value(QStringLiteral("restore_token")).toString().isEmpty();
        refuse = m_script.selectSourcesErrors > 0 || (m_script.rejectRestoreToken && hasToken);
        if (m_script.selectSourcesErrors > 0)
            --m_script.selectSourcesErrors;
    }
    if (refuse) {
        send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                                      QStringLiteral("Invalid restore token")));
        return;
    }
    answerRequest(message, options.value(QStringLiteral("handle_token")).toString(), {});
}

void FakePortal::startSession(const QDBusMessage &message, const QVariantMap &options)
{
    QVariantMap results;
    {
        QMutexLocker locker(&m_lock);
        results = m_script.startResults;
    }
    answerRequest(message, options.value(QStringLiteral("handle_token")).toString(), results);
}

void FakePortal::openPipeWireRemote(const QDBusMessage &message)
{
    bool refuse;
    {
        QMutexLocker locker(&m_lock);
        refuse = m_script.failOpenRemote;
    }
    const int fd = refuse ? -1 : newRemote();
    if (fd < 0) {
        send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                                      QStringLiteral("No PipeWire remote")));
        return;
    }
    // The descriptor object duplicates fd.
    send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fd))));
    ::close(fd);
}

void FakePortal::answerRequest(const QDBusMessage &message, const QString &token,
                               const QVariantMap &results)
{
    const QString path = requestPath(message.service(), token);
    uint code;
    bool silent;
    bool early;
    int delay;
    {
        QMutexLocker locker(&m_lock);
        code = m_script.responseCodes.value(message.member(), 0);
        silent = m_script.silent.contains(message.member());
        early = m_script.responseBeforeReply;
        delay = m_script.responseDelayMs;
    }
    const QDBusMessage reply = message.createReply(QVariant::fromValue(QDBusObjectPath(path)));
    if (silent) {
        send(reply);
        return;
    }
    if (early) {
        emitResponse(path, code, results);
        send(reply);
        return;
    }
    send(reply);
    if (delay > 0)
        later(delay, [this, path, code, results] { emitResponse(path, code, results); });
    else
        emitResponse(path, code, results);
}

int FakePortal::newRemote()
{
    QString socketPath;
    {
        QMutexLocker locker(&m_lock);
        socketPath = m_socketPath;
    }
    if (!socketPath.isEmpty()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        const QByteArray name = socketPath.toLocal8Bit();
        std::strncpy(addr.sun_path, name.constData(), sizeof(addr.sun_path) - 1);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return -1;
    QMutexLocker locker(&m_lock);
    if (m_peer >= 0)
        ::close(m_peer);
    m_peer = pair[1];
    return pair[0];
}
