#include "ticketassignapi.h"

#include "api/apirequest.h"
#include "entities/jsonvalues.h"
#include "entities/requests/replyjson.h"

TicketAssignAPI::TicketAssignAPI(QObject *parent)
    : PutAPI(parent)
{ }

void TicketAssignAPI::setParams(int id, int idAssignedUser)
{
    m_id = id;
    m_idAssignedUser = idAssignedUser;
}

QNetworkRequest TicketAssignAPI::request()
{
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("id"), m_id);
    return ApiRequest::json(ApiRequest::url(QStringLiteral("issues/assign"), query));
}

QByteArray TicketAssignAPI::body()
{
    return ApiRequest::jsonBody({{QStringLiteral("id_assigned_user"), m_idAssignedUser}});
}

void TicketAssignAPI::parse(const QByteArray &body)
{
    if (const auto reply = ApiRequest::replyObject(body)) {
        const QJsonValue value = ReplyJson::issue(*reply).value(QStringLiteral("id_assigned_user"));
        m_idAssignedUser = JsonValues::toInt(value, 0);
    }
}
