#include "categorieslivenupputapi.h"

#include "api/apirequest.h"

#include <QJsonArray>

CategoriesLivenUpPutAPI::CategoriesLivenUpPutAPI(QObject *parent)
    : PutAPI(parent)
{ }

void CategoriesLivenUpPutAPI::setParams(const QStringList &ids)
{
    m_ids = ids;
}

QNetworkRequest CategoriesLivenUpPutAPI::request()
{
    return ApiRequest::json(ApiRequest::url(QStringLiteral("categories/liven-up")));
}

QByteArray CategoriesLivenUpPutAPI::body()
{
    return ApiRequest::jsonBody({{QStringLiteral("ids"), QJsonArray::fromStringList(m_ids)}});
}
