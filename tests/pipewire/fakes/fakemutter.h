#pragma once

#include "fakebusservice.h"
#include "fakecall.h"

#include <QStringList>

// A fake GNOME Mutter ScreenCast service: CreateSession, the session's
// RecordArea, Start and Stop, and the stream's PipeWireStreamAdded signal,
// sent after Start with the node set by the script. Records every call.
class FakeMutter : public FakeBusService
{
    Q_OBJECT

public:
    struct Script
    {
        // Methods answered with an error reply.
        QStringList failing;
        quint32 nodeId = 77;
        bool announceStream = true;
    };

    static const QString sessionPath;
    static const QString streamPath;

    FakeMutter();
    ~FakeMutter() override;

    void setScript(const Script &script);
    QList<FakeCall> calls() const;
    void clearCalls();

    // PipeWireStreamAdded from the service's own connection.
    void announce(quint32 nodeId);

protected:
    bool handleMessage(const QDBusMessage &message) override;

private:
    mutable QMutex m_lock;
    Script m_script;
    QList<FakeCall> m_calls;
};
