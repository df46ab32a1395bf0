#include "ticketinfoapi.h"

#include "api/apirequest.h"
#include "entities/requests/replyjson.h"
#include "entities/ticket.h"

TicketInfoAPI::TicketInfoAPI(QObject *parent)
    : GetAPI(parent)
    , m_ticket(new Ticket(this))
{ }

void TicketInfoAPI::setParams(int number)
{
    m_number = number;
    m_ticket->clear();
}

int TicketInfoAPI::idProject() const
{
    return m_ticket->idProject();
}

int TicketInfoAPI::idTicket() const
{
    return m_ticket->id();
}

QNetworkRequest TicketInfoAPI::request()
{
    // Only the number: none of the paging items of the verb layer.
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("number"), m_number);
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("issues/view"), query));
}

void TicketInfoAPI::parse(const QByteArray &body)
{
    if (const auto reply = ApiRequest::replyObject(body))
        m_ticket->fromJson(ReplyJson::issue(*reply));
}
