#include "ticketchangecategoryapi.h"

#include "api/apirequest.h"
#include "entities/requests/replyjson.h"

TicketChangeCategoryAPI::TicketChangeCategoryAPI(QObject *parent)
    : PutAPI(parent)
{ }

void TicketChangeCategoryAPI::setParams(int id, int idCategory)
{
    m_idText = QString::number(id);
    m_idCategory = idCategory;
    m_inProgress = true;
}

QNetworkRequest TicketChangeCategoryAPI::request()
{
    return ApiRequest::json(ApiRequest::url(QStringLiteral("issues/") + m_idText));
}

QByteArray TicketChangeCategoryAPI::body()
{
    return ApiRequest::jsonBody(
        {{QStringLiteral("id"), m_idText},
         {QStringLiteral("id_category"), m_idCategory == -1 ? 0 : m_idCategory}});
}

void TicketChangeCategoryAPI::parse(const QByteArray &body)
{
    if (ReplyJson::refillSharedTicket(m_idText, body))
        m_inProgress = false;
}
