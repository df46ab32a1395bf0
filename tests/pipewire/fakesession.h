#pragma once

#include "session/screencastsession.h"

#include <atomic>

// A screen-cast session that hands over fixed streams (or fails, logging the
// reason) shortly after it starts, as a service would once the user has
// answered.
class FakeSession : public ScreenCastSession
{
    Q_OBJECT

public:
    FakeSession(Mode mode, const QList<StreamInfo> &streams, int remoteFd,
                const QString &failure = {}, bool answers = true);

    bool start() override;
    void close() override;

    // Fails a session made with answers = false, from any thread.
    void failLater(const QString &message);

    // Sessions closed so far, across all fakes.
    static std::atomic<int> closes;

private:
    QList<StreamInfo> m_streams;
    int m_remoteFd;
    QString m_failure;
    bool m_answers;
};
