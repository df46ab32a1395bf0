#pragma once

#include "screencastsession.h"

#include <QVariantList>

class QDBusMessage;

// The screen-cast conversation with GNOME Mutter: one recorded area, the
// union of all screens, carried by one stream on the default PipeWire daemon.
// No dialog and no restore token; the stream's node arrives through the
// stream object's PipeWireStreamAdded signal after Start.
class MutterSession : public ScreenCastSession
{
    Q_OBJECT

public:
    explicit MutterSession(Mode mode, QObject *parent = nullptr);
    ~MutterSession() override;

    // CreateSession, RecordArea and Start, each waiting for its reply.
    bool start() override;
    // Drops the stream subscription and stops the Mutter session, waiting for
    // the reply.
    void close() override;

    QString sessionPath() const { return m_sessionPath; }
    QString streamPath() const { return m_streamPath; }

private slots:
    void onStreamAdded(uint nodeId);

private:
    bool createSession();
    bool recordArea();
    bool subscribe();
    bool startSession();
    bool call(const QString &path, const QString &interface, const QString &method,
              const QVariantList &args, QDBusMessage *reply = nullptr);

    QString m_sessionPath;
    QString m_streamPath;
    bool m_subscribed = false;
    bool m_closed = false;
};
