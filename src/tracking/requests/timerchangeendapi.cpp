#include "timerchangeendapi.h"

#include "api/apirequest.h"
#include "tracking/timer.h"

#include <QJsonObject>

TimerChangeEndAPI::TimerChangeEndAPI(QObject *parent)
    : PutAPI(parent)
    , m_timer(new Timer(this))
{ }

void TimerChangeEndAPI::setParams(const QDateTime &end, int timerId)
{
    m_end = end;
    m_timerId = timerId;
}

QNetworkRequest TimerChangeEndAPI::request()
{
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("id"), m_timerId);
    return ApiRequest::json(ApiRequest::url(QStringLiteral("timers/change-dta-end"), query));
}

QByteArray TimerChangeEndAPI::body()
{
    const QJsonObject object {{QStringLiteral("dta_end"), ApiRequest::dateText(m_end)}};
    return ApiRequest::jsonBody(object);
}

void TimerChangeEndAPI::parse(const QByteArray &body)
{
    m_timer->fromReply(body, QString());
}
