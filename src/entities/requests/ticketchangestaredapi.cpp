#include "ticketchangestaredapi.h"

#include "api/apirequest.h"
#include "entities/requests/replyjson.h"
#include "entities/ticket.h"

TicketChangeStaredAPI::TicketChangeStaredAPI(QObject *parent)
    : TicketFieldAPI(QStringLiteral("starred"), QStringLiteral("is_starred"), parent)
    , m_ticket(new Ticket(this))
{ }

void TicketChangeStaredAPI::setParams(int id, bool starred)
{
    setTicketId(id);
    m_isStarred = starred;
}

QJsonValue TicketChangeStaredAPI::fieldValue() const
{
    return m_isStarred;
}

void TicketChangeStaredAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply) {
        m_isStarred = !m_isStarred;
        return;
    }
    const Ticket *shared = ReplyJson::refillTickets(*reply, ticketId(), m_ticket);
    m_isStarred = shared ? shared->isStarred() : !m_isStarred;
}
