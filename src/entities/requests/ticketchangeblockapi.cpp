#include "ticketchangeblockapi.h"

#include "api/apirequest.h"
#include "entities/jsonvalues.h"
#include "entities/requests/replyjson.h"

TicketChangeBlockAPI::TicketChangeBlockAPI(QObject *parent)
    : PutAPI(parent)
{ }

void TicketChangeBlockAPI::setParams(int id, bool isBlockDueOn)
{
    m_id = id;
    m_isBlockDueOn = isBlockDueOn;
}

QNetworkRequest TicketChangeBlockAPI::request()
{
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("id"), m_id);
    return ApiRequest::json(ApiRequest::url(QStringLiteral("issues/change-block-due-on"), query));
}

QByteArray TicketChangeBlockAPI::body()
{
    return ApiRequest::jsonBody({{QStringLiteral("is_block_due_on"), m_isBlockDueOn}});
}

void TicketChangeBlockAPI::parse(const QByteArray &body)
{
    if (const auto reply = ApiRequest::replyObject(body)) {
        const QJsonValue value = ReplyJson::issue(*reply).value(QStringLiteral("is_block_due_on"));
        m_isBlockDueOn = JsonValues::toBool(value, false);
    }
}
