#include "unreadticketcommentsapi.h"

#include "api/apirequest.h"
#include "entities/entitycollection.h"
#include "entities/entityindex.h"
#include "entities/jsonvalues.h"
#include "entities/requests/replyjson.h"
#include "entities/ticket.h"

#include <QJsonArray>
#include <QUrlQuery>

UnreadTicketCommentsAPI::UnreadTicketCommentsAPI(EntityCollection *tickets, QObject *parent)
    : GetAPI(parent)
    , m_tickets(tickets)
{ }

QNetworkRequest UnreadTicketCommentsAPI::request()
{
    QUrlQuery query;
    addQuery(query);
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("issues/with-unread-events"), query));
}

void UnreadTicketCommentsAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply || !m_tickets)
        return;
    const QJsonArray issues = reply->value(QStringLiteral("issues")).toArray();
    if (issues.isEmpty())
        return;
    const EntityIndex tickets(*m_tickets);
    for (const QJsonValue &value : issues) {
        const QJsonObject issue = value.toObject();
        Ticket *ticket
            = tickets.find<Ticket>(JsonValues::toInt(issue.value(QStringLiteral("id")), 0));
        if (!ticket)
            continue;
        const int count = JsonValues::toInt(issue.value(QStringLiteral("unread_events")), 0);
        if (count != ticket->unreadEvents())
            ticket->setUnreadEvents(count);
    }
}
