#include "categoryidsputapi.h"

#include "api/apirequest.h"

#include <QJsonArray>

CategoryIdsPutAPI::CategoryIdsPutAPI(const QString &path, QObject *parent)
    : PutAPI(parent)
    , m_path(path)
{ }

void CategoryIdsPutAPI::setParams(const QStringList &ids)
{
    m_ids = ids;
}

QNetworkRequest CategoryIdsPutAPI::request()
{
    return ApiRequest::json(ApiRequest::url(m_path));
}

QByteArray CategoryIdsPutAPI::body()
{
    return ApiRequest::jsonBody({{QStringLiteral("ids"), QJsonArray::fromStringList(m_ids)}});
}
