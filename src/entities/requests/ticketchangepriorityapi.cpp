#include "ticketchangepriorityapi.h"

#include "api/apirequest.h"
#include "entities/requests/replyjson.h"
#include "entities/ticket.h"

TicketChangePriorityAPI::TicketChangePriorityAPI(QObject *parent)
    : TicketFieldAPI(QStringLiteral("priority"), QStringLiteral("priority_weight"), parent)
    , m_ticket(new Ticket(this))
{ }

void TicketChangePriorityAPI::setParams(int id, int priorityWeight)
{
    setTicketId(id);
    m_priority = priorityWeight;
}

QJsonValue TicketChangePriorityAPI::fieldValue() const
{
    return m_priority;
}

void TicketChangePriorityAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply) {
        m_priority = -1;
        return;
    }
    const Ticket *shared = ReplyJson::refillTickets(*reply, ticketId(), m_ticket);
    m_priority = shared ? shared->priorityIndex() : m_ticket->priorityIndex();
}
