#include "ticketchangebugapi.h"

#include "api/apirequest.h"
#include "core/globals.h"
#include "entities/requests/replyjson.h"
#include "entities/ticket.h"

TicketChangeBugAPI::TicketChangeBugAPI(QObject *parent)
    : TicketFieldAPI(QString(), QStringLiteral("is_bug"), parent)
{ }

void TicketChangeBugAPI::setParams(int id, bool bug)
{
    setTicketId(id);
    m_isBug = bug ? 1 : 0;
}

QJsonValue TicketChangeBugAPI::fieldValue() const
{
    return m_isBug;
}

void TicketChangeBugAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    Ticket *shared = Globals::instance().ticketById(ReplyJson::idFromText(ticketIdText()));
    if (!reply || !shared) {
        m_isBug = m_isBug == 0 ? 1 : 0;
        return;
    }
    shared->fromJson(ReplyJson::issue(*reply));
    m_isBug = shared->isBug() ? 1 : 0;
}
