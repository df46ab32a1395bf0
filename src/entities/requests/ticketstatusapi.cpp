#include "ticketstatusapi.h"

#include "api/apirequest.h"
#include "entities/requests/replyjson.h"
#include "entities/ticket.h"

TicketStatusAPI::TicketStatusAPI(QObject *parent)
    : TicketFieldAPI(QStringLiteral("status"), QStringLiteral("status"), parent)
    , m_ticket(new Ticket(this))
{ }

void TicketStatusAPI::setParams(int id, const QString &status)
{
    setTicketId(id);
    m_status = status;
}

QJsonValue TicketStatusAPI::fieldValue() const
{
    return m_status;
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
