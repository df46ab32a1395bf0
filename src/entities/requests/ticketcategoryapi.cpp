#include "ticketcategoryapi.h"

#include "api/apirequest.h"
#include "entities/jsonvalues.h"
#include "entities/requests/replyjson.h"

#include <QJsonArray>

TicketCategoryAPI::TicketCategoryAPI(QObject *parent)
    : GetAPI(parent)
{ }

void TicketCategoryAPI::setParams(int idProject, bool isAuto)
{
    m_names.clear();
    m_ids.clear();
    m_cntUses.clear();
    m_idProject = idProject;
    m_isAuto = isAuto ? 1 : 0;
}

QNetworkRequest TicketCategoryAPI::request()
{
    // The two filters alone: none of the paging items of the verb layer.
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("filters[id_project]"), m_idProject);
    ApiRequest::addQueryItem(query, QStringLiteral("filters[is_auto]"), m_isAuto);
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("categories"), query));
}

void TicketCategoryAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply)
        return;
    for (const QJsonValue &value : reply->value(QStringLiteral("categories")).toArray()) {
        const QJsonObject category = value.toObject();
        m_names.append(category.value(QStringLiteral("name")).toString());
        m_ids.append(JsonValues::toInt(category.value(QStringLiteral("id")), 0));
        m_cntUses.append(JsonValues::toInt(category.value(QStringLiteral("cnt_use")), 0));
    }
}
