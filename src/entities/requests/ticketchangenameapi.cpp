#include "ticketchangenameapi.h"

#include "api/apirequest.h"
#include "entities/requests/replyjson.h"

TicketChangeNameAPI::TicketChangeNameAPI(QObject *parent)
    : PutAPI(parent)
{ }

void TicketChangeNameAPI::setParams(int id, const QString &name)
{
    m_idText = QString::number(id);
    m_name = name;
    m_inProgress = true;
}

QNetworkRequest TicketChangeNameAPI::request()
{
    return ApiRequest::json(ApiRequest::url(QStringLiteral("issues/") + m_idText));
}

QByteArray TicketChangeNameAPI::body()
{
    return ApiRequest::jsonBody(
        {{QStringLiteral("id"), m_idText}, {QStringLiteral("name"), m_name}});
}

void TicketChangeNameAPI::parse(const QByteArray &body)
{
    if (ReplyJson::refillSharedTicket(m_idText, body))
        m_inProgress = false;
}
