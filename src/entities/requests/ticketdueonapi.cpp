#include "ticketdueonapi.h"

#include "api/apirequest.h"
#include "entities/jsonvalues.h"
#include "entities/requests/replyjson.h"

TicketDueOnAPI::TicketDueOnAPI(QObject *parent)
    : TicketFieldAPI(QStringLiteral("due-on"), QStringLiteral("dta_due_on"), parent)
{ }

void TicketDueOnAPI::setParams(int id, const QString &dtaDueOn)
{
    setTicketId(id);
    m_dtaDueOn = dtaDueOn;
}

QJsonValue TicketDueOnAPI::fieldValue() const
{
    if (m_dtaDueOn.isEmpty())
        return QJsonValue(QJsonValue::Null);
    return m_dtaDueOn;
}

void TicketDueOnAPI::parse(const QByteArray &body)
{
    if (const auto reply = ApiRequest::replyObject(body))
        m_dtaDueOn
            = JsonValues::toString(ReplyJson::issue(*reply).value(QStringLiteral("dta_due_on")));
}
