#include "categoriesdeleteputapi.h"

#include "api/apirequest.h"

#include <QJsonArray>

CategoriesDeletePutAPI::CategoriesDeletePutAPI(QObject *parent)
    : PutAPI(parent)
{ }

void CategoriesDeletePutAPI::setParams(const QStringList &ids)
{
    m_ids = ids;
}

QNetworkRequest CategoriesDeletePutAPI::request()
{
    return ApiRequest::json(ApiRequest::url(QStringLiteral("categories/delete")));
}

QByteArray CategoriesDeletePutAPI::body()
{
    return ApiRequest::jsonBody({{QStringLiteral("ids"), QJsonArray::fromStringList(m_ids)}});
}
