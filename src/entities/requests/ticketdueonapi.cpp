#include "ticketdueonapi.h"

#include "api/apirequest.h"
#include "entities/jsonvalues.h"
#include "entities/requests/replyjson.h"

TicketDueOnAPI::TicketDueOnAPI(QObject *parent)
    : PutAPI(parent)
{ }

void TicketDueOnAPI::setParams(int id, const QString &dtaDueOn)
{
    m_id = id;
    m_dtaDueOn = dtaDueOn;
}

QNetworkRequest TicketDueOnAPI::request()
{
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("id"), m_id);
    return ApiRequest::json(ApiRequest::url(QStringLiteral("issues/due-on"), query));
}

QByteArray TicketDueOnAPI::body()
{
    const QJsonValue date
        = m_dtaDueOn.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(m_dtaDueOn);
    return ApiRequest::jsonBody({{QStringLiteral("dta_due_on"), date}});
}

void TicketDueOnAPI::parse(const QByteArray &body)
{
    if (const auto reply = ApiRequest::replyObject(body))
        m_dtaDueOn
            = JsonValues::toString(ReplyJson::issue(*reply).value(QStringLiteral("dta_due_on")));
}
