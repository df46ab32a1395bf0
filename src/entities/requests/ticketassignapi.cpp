#include "ticketassignapi.h"

#include "api/apirequest.h"
#include "entities/jsonvalues.h"
#include "entities/requests/replyjson.h"

TicketAssignAPI::TicketAssignAPI(QObject *parent)
    : TicketFieldAPI(QStringLiteral("assign"), QStringLiteral("id_assigned_user"), parent)
{ }

void TicketAssignAPI::setParams(int id, int idAssignedUser)
{
    setTicketId(id);
    m_idAssignedUser = idAssignedUser;
}

QJsonValue TicketAssignAPI::fieldValue() const
{
    return m_idAssignedUser;
}

void TicketAssignAPI::parse(const QByteArray &body)
{
    if (const auto reply = ApiRequest::replyObject(body)) {
        const QJsonValue value = ReplyJson::issue(*reply).value(QStringLiteral("id_assigned_user"));
        m_idAssignedUser = JsonValues::toInt(value, 0);
    }
}
