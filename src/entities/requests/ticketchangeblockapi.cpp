#include "ticketchangeblockapi.h"

#include "api/apirequest.h"
#include "entities/jsonvalues.h"
#include "entities/requests/replyjson.h"

TicketChangeBlockAPI::TicketChangeBlockAPI(QObject *parent)
    : TicketFieldAPI(QStringLiteral("change-block-due-on"), QStringLiteral("is_block_due_on"),
                     parent)
{ }

void TicketChangeBlockAPI::setParams(int id, bool isBlockDueOn)
{
    setTicketId(id);
    m_isBlockDueOn = isBlockDueOn;
}

QJsonValue TicketChangeBlockAPI::fieldValue() const
{
    return m_isBlockDueOn;
}

void TicketChangeBlockAPI::parse(const QByteArray &body)
{
    if (const auto reply = ApiRequest::replyObject(body)) {
        const QJsonValue value = ReplyJson::issue(*reply).value(QStringLiteral("is_block_due_on"));
        m_isBlockDueOn = JsonValues::toBool(value, false);
    }
}
