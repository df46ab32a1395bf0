#include "ticketchangepriorityapi.h"

#include "api/apirequest.h"
#include "entities/requests/replyjson.h"
#include "entities/ticket.h"

TicketChangePriorityAPI::TicketChangePriorityAPI(QObject *parent)
    : PutAPI(parent)
    , m_ticket(new Ticket(this))
{ }

void TicketChangePriorityAPI::setParams(int id, int priorityWeight)
{
    m_id = id;
    m_priority = priorityWeight;
}

QNetworkRequest TicketChangePriorityAPI::request()
{
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("id"), m_id);
    return ApiRequest::json(ApiRequest::url(QStringLiteral("issues/priority"), query));
}

QByteArray TicketChangePriorityAPI::body()
{
    return ApiRequest::jsonBody({{QStringLiteral("priority_weight"), m_priority}});
}

void TicketChangePriorityAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply) {
        m_priority = -1;
        return;
    }
    const Ticket *shared = ReplyJson::refillTickets(*reply, m_id, m_ticket);
    m_priority = shared ? shared->priorityIndex() : m_ticket->priorityIndex();
}
