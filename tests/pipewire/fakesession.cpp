#include "fakesession.h"

#include <QDebug>
#include <QTimer>

std::atomic<int> FakeSession::closes {0};

FakeSession::FakeSession(Mode mode, const QList<StreamInfo> &streams, int remoteFd,
                         const QString &failure, bool answers)
    : ScreenCastSession(mode, QStringLiteral("org.tavo.FakeScreenCast"), nullptr)
    , m_streams(streams)
    , m_remoteFd(remoteFd)
    , m_failure(failure)
    , m_answers(answers)
{ }

// Answers from the session's own thread, like replies arriving on the bus,
// whichever thread started it.
bool FakeSession::start()
{
    if (!m_answers)
        return true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            QTimer::singleShot(20, this, [this] {
                if (m_failure.isEmpty()) {
                    succeed(m_streams, m_remoteFd);
                } else {
                    qInfo().noquote() << m_failure;
                    fail();
                }
            });
        },
        Qt::QueuedConnection);
    return true;
}

void FakeSession::close()
{
    ++closes;
}

void FakeSession::failLater(const QString &message)
{
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            qInfo().noquote() << message;
            fail();
        },
        Qt::QueuedConnection);
}
