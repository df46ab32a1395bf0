#pragma once

#include "fakebusservice.h"
#include "fakecall.h"

#include <QMap>
#include <QPoint>
#include <QSize>
#include <QVariantMap>

// One stream of the fake portal's Start results.
struct FakePortalStream
{
    quint32 nodeId = 0;
    QVariantMap properties;

    static FakePortalStream monitor(quint32 nodeId, QPoint position, QSize size);
};
Q_DECLARE_METATYPE(FakePortalStream)

// A fake desktop portal ScreenCast service: answers CreateSession,
// SelectSources, Start and OpenPipeWireRemote with request objects and
// Response signals, records every call and is scripted by the test.
//
// OpenPipeWireRemote hands out a connection to the PipeWire socket set with
// setPipeWireSocket(), or else one end of a socket pair whose other end
// remotePeer() returns.
class FakePortal : public FakeBusService
{
    Q_OBJECT

public:
    struct Script
    {
        // Response codes per method ("CreateSession", "SelectSources",
        // "Start"); 0 when not given.
        QMap<QString, uint> responseCodes;
        // Results of the Start Response; default: two monitors and the token.
        QVariantMap startResults;
        // Replaces the CreateSession results when not empty.
        QVariantMap createResults;
        // Methods whose Response is never sent.
        QStringList silent;
        int selectSourcesErrors = 0;
        bool rejectRestoreToken = false;
        bool failOpenRemote = false;
        bool responseBeforeReply = false;
        int responseDelayMs = 0;
    };

    FakePortal();
    ~FakePortal() override;

    void setScript(const Script &script);
    static QVariantMap startResults(const QList<FakePortalStream> &streams,
                                    const QVariant &restoreToken = QVariant());
    static QVariant streamsValue(const QList<FakePortalStream> &streams);

    QList<FakeCall> calls() const;
    QList<FakeCall> calls(const QString &member) const;
    void clearCalls();

    void setPipeWireSocket(const QString &path);
    int remotePeer() const { return m_peer; }

    // A Response from the portal's own connection at any path.
    void emitResponse(const QString &requestPath, uint code, const QVariantMap &results);
    static QString requestPath(const QString &sender, const QString &token);

protected:
    bool handleMessage(const QDBusMessage &message) override;

private:
    void createSession(const QDBusMessage &message, const QVariantMap &options);
    void selectSources(const QDBusMessage &message, const QVariantMap &options);
    void startSession(const QDBusMessage &message, const QVariantMap &options);
    void openPipeWireRemote(const QDBusMessage &message);
    void answerRequest(const QDBusMessage &message, const QString &token,
                       const QVariantMap &results);
    int newRemote();

    mutable QMutex m_lock;
    Script m_script;
    QList<FakeCall> m_calls;
    QString m_socketPath;
    int m_peer = -1;
};
