#include "timerchangeapi.h"

#include "api/apirequest.h"
#include "tracking/timer.h"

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
    return ApiRequest::json(ApiRequest::url(QStringLiteral("timers/%1").arg(m_timerId)));
}

QByteArray TimerChangeAPI::body()
{
    return ApiRequest::jsonBody(m_body);
}

void TimerChangeAPI::parse(const QByteArray &body)
{
    m_timer->fromReply(body, QStringLiteral("timer"));
}
