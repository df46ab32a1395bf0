#include "timerchangeendapi.h"

#include "tracking/timer.h"
#include "tracking/timerrequests.h"

#include <QJsonDocument>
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
    query.addQueryItem(QStringLiteral("id"), QString::number(m_timerId));
    return TimerRequests::jsonRequest(QStringLiteral("/timers/change-dta-end"), query);
}

QByteArray TimerChangeEndAPI::body()
{
    const QJsonObject object {{QStringLiteral("dta_end"), TimerRequests::dateText(m_end)}};
    return QJsonDocument(object).toJson();
}

void TimerChangeEndAPI::parse(const QByteArray &body)
{
    TimerRequests::readTimer(body, QString(), m_timer);
}
