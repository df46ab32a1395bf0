#include "ticketcategorypostapi.h"

#include "api/apirequest.h"
#include "entities/jsonvalues.h"
#include "entities/requests/replyjson.h"

TicketCategoryPostAPI::TicketCategoryPostAPI(QObject *parent)
    : PostAPI(parent)
{ }

void TicketCategoryPostAPI::setParams(int idProject, const QString &name, int cntUse)
{
    m_idProject = idProject;
    m_name = name;
    m_cntUse = cntUse;
    m_idCategory = -1;
}

QNetworkRequest TicketCategoryPostAPI::request()
{
    return ApiRequest::json(ApiRequest::url(QStringLiteral("categories")));
}

QByteArray TicketCategoryPostAPI::body()
{
    return ApiRequest::jsonBody({{QStringLiteral("id_project"), m_idProject},
                                 {QStringLiteral("name"), m_name},
                                 {QStringLiteral("cnt_use"), m_cntUse}});
}

void TicketCategoryPostAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply)
        return;
    const QJsonObject category = reply->value(QStringLiteral("category")).toObject();
    m_name = category.value(QStringLiteral("name")).toString();
    m_idCategory = JsonValues::toInt(category.value(QStringLiteral("id")), -1);
}
