#pragma once

#include "screencastsession.h"

#include <QMutex>
#include <QVariantMap>

class QDBusMessage;

// The screen-cast conversation with the desktop portal: CreateSession,
// SelectSources (all monitors), Start (the portal asks the user) and
// OpenPipeWireRemote. The portal answers each request through the Response
// signal of a request object; the session acts only on the Response that the
// portal itself sends for the request it is waiting for, so that several
// sessions can be set up at once.
//
// Screenshot sessions ask the portal to persist the permission and keep the
// restore token they are granted (RestoreTokens), so later screenshots with
// the same number of screens need no dialog.
class PortalSession : public ScreenCastSession
{
    Q_OBJECT

public:
    enum class Operation { None, CreateSession, SelectSources, Start, OpenPipeWireRemote };

    explicit PortalSession(Mode mode, QObject *parent = nullptr);
    ~PortalSession() override;

    bool start() override;
    // Sends Close to the portal session, without waiting for the reply.
    void close() override;

    QString sessionHandle() const { return m_sessionHandle; }
    Operation operation() const;

    static QString operationName(Operation operation);
    // SelectSources calls of one session at most, the first included.
    static constexpr int maxSelectSourcesCalls = 10;

private slots:
    void onResponse(uint response, const QVariantMap &results, const QDBusMessage &message);

private:
    bool subscribe();
    void createSession();
    void selectSources(const QString &handle);
    void startStream();
    void streamStarted(const QVariantMap &results);
    void openPipeWireRemote(const QList<StreamInfo> &streams);
    bool request(Operation operation, const QString &method, const QVariantList &args,
                 const QString &token);
    QVariantMap selectOptions(const QString *restoreToken) const;
    QString requestPath(const QString &token) const;
    void setOperation(Operation operation, const QString &requestPath = QString());
    // Ends the set-up as failed, logging reason when there is one.
    void failWith(const QString &reason = QString());

    // The operation and request path are set by start() on the caller's
    // thread and read by the Response slot on the session's thread.
    mutable QMutex m_requestLock;
    Operation m_operation = Operation::None;
    QString m_requestPath;

    QString m_sessionHandle;
    bool m_subscribed = false;
    bool m_closed = false;
};
