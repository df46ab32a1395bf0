#include "ticketchangenameapi.h"

#include "api/apirequest.h"
#include "entities/requests/replyjson.h"

TicketChangeNameAPI::TicketChangeNameAPI(QObject *parent)
    : TicketFieldAPI(QString(), QStringLiteral("name"), parent)
{ }

void TicketChangeNameAPI::setParams(int id, const QString &name)
{
    setTicketId(id);
    m_name = name;
    m_inProgress = true;
}

QJsonValue TicketChangeNameAPI::fieldValue() const
{
    return m_name;
}

void TicketChangeNameAPI::parse(const QByteArray &body)
{
    if (ReplyJson::refillSharedTicket(ticketIdText(), body))
        m_inProgress = false;
}
