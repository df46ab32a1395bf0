#include "ticketfieldapi.h"

#include "api/apirequest.h"

#include <QJsonObject>
#include <QUrlQuery>

TicketFieldAPI::TicketFieldAPI(const QString &path, const QString &field, QObject *parent)
    : PutAPI(parent)
    , m_path(path)
    , m_field(field)
{ }

QNetworkRequest TicketFieldAPI::request()
{
    if (m_path.isEmpty())
        return ApiRequest::json(ApiRequest::url(QStringLiteral("issues/") + ticketIdText()));
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("id"), m_id);
    return ApiRequest::json(ApiRequest::url(QStringLiteral("issues/") + m_path, query));
}

QByteArray TicketFieldAPI::body()
{
    QJsonObject object {{m_field, fieldValue()}};
    if (m_path.isEmpty())
        object.insert(QStringLiteral("id"), ticketIdText());
    return ApiRequest::jsonBody(object);
}
