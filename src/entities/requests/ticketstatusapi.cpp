#include "ticketstatusapi.h"

#include "api/apirequest.h"
#include "entities/requests/replyjson.h"
#include "entities/ticket.h"

TicketStatusAPI::TicketStatusAPI(QObject *parent)
    : PutAPI(parent)
    , m_ticket(new Ticket(this))
{ }

void TicketStatusAPI::setParams(int id, const QString &status)
{
    m_id = id;
    m_status = status;
}

QNetworkRequest TicketStatusAPI::request()
{
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("id"), m_id);
    return ApiRequest::json(ApiRequest::url(QStringLiteral("issues/status"), query));
}

QByteArray TicketStatusAPI::body()
{
    return ApiRequest::jsonBody({{QStringLiteral("status"), m_status}});
}

void TicketStatusAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply)
        return;
    const QJsonObject issue = ReplyJson::issue(*reply);
    m_ticket->fromJson(issue);
    m_status = issue.value(QStringLiteral("status")).toString();
}
