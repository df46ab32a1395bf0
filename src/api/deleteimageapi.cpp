#include "deleteimageapi.h"

#include "api/apirequest.h"

#include <QJsonArray>

DeleteImageAPI::DeleteImageAPI(QObject *parent)
    : DeleteWithBodyAPI(parent)
{ }

QNetworkRequest DeleteImageAPI::request()
{
    return ApiRequest::json(ApiRequest::url(QStringLiteral("draw-screens/delete")));
}

QByteArray DeleteImageAPI::body()
{
    return ApiRequest::jsonBody({{QStringLiteral("ids"), QJsonArray::fromStringList(m_ids)}});
}
