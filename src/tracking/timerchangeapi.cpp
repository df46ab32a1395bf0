#include "timerchangeapi.h"

#include "tracking/timer.h"
#include "tracking/timerrequests.h"

#include <QJsonDocument>

TimerChangeAPI::TimerChangeAPI(QObject *parent)
    : PutAPI(parent)
    , m_timer(new Timer(this))
{ }

void TimerChangeAPI::setNote(const QString &note, int timerId)
{
    m_timerId = timerId;
    m_body = QJsonObject {{QStringLiteral("note"), note}};
}

void TimerChangeAPI::setBug(bool isBug, int timerId)
{
    m_timerId = timerId;
    m_body = QJsonObject {{QStringLiteral("is_bug"), isBug}};
}

QNetworkRequest TimerChangeAPI::request()
{
    return TimerRequests::jsonRequest(QStringLiteral("/timers/%1").arg(m_timerId));
}

QByteArray TimerChangeAPI::body()
{
    return QJsonDocument(m_body).toJson();
}

void TimerChangeAPI::parse(const QByteArray &body)
{
    TimerRequests::readTimer(body, QStringLiteral("timer"), m_timer);
}
