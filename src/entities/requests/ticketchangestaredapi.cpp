#include "ticketchangestaredapi.h"

#include "api/apirequest.h"
#include "entities/requests/replyjson.h"
#include "entities/ticket.h"

TicketChangeStaredAPI::TicketChangeStaredAPI(QObject *parent)
    : PutAPI(parent)
    , m_ticket(new Ticket(this))
{ }

void TicketChangeStaredAPI::setParams(int id, bool starred)
{
    m_id = id;
    m_isStarred = starred;
}

QNetworkRequest TicketChangeStaredAPI::request()
{
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("id"), m_id);
    return ApiRequest::json(ApiRequest::url(QStringLiteral("issues/starred"), query));
}

QByteArray TicketChangeStaredAPI::body()
{
    return ApiRequest::jsonBody({{QStringLiteral("is_starred"), m_isStarred}});
}

void TicketChangeStaredAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply) {
        m_isStarred = !m_isStarred;
        return;
    }
    const Ticket *shared = ReplyJson::refillTickets(*reply, m_id, m_ticket);
    m_isStarred = shared ? shared->isStarred() : !m_isStarred;
}
