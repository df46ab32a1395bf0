#include "ticketsapi.h"

#include "api/apirequest.h"
#include "entities/entitycollection.h"

#include <QDebug>
#include <QJsonArray>

TicketsAPI::TicketsAPI(EntityCollection *tickets, QObject *parent)
    : IssuesListAPI(parent)
    , m_tickets(tickets)
{ }

void TicketsAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply) {
        qWarning().noquote() << className() << "reply is not JSON; the tasks stay";
        return;
    }
    m_tickets->setFromJsonArray(reply->value(QStringLiteral("issues")).toArray());
}
