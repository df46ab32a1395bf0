#include "ticketchangecategoryapi.h"

#include "api/apirequest.h"
#include "entities/requests/replyjson.h"

TicketChangeCategoryAPI::TicketChangeCategoryAPI(QObject *parent)
    : TicketFieldAPI(QString(), QStringLiteral("id_category"), parent)
{ }

void TicketChangeCategoryAPI::setParams(int id, int idCategory)
{
    setTicketId(id);
    m_idCategory = idCategory;
    m_inProgress = true;
}

QJsonValue TicketChangeCategoryAPI::fieldValue() const
{
    return m_idCategory == -1 ? 0 : m_idCategory;
}

void TicketChangeCategoryAPI::parse(const QByteArray &body)
{
    if (ReplyJson::refillSharedTicket(ticketIdText(), body))
        m_inProgress = false;
}
