#include "categoriesputapi.h"

#include "api/apirequest.h"

CategoriesPutAPI::CategoriesPutAPI(QObject *parent)
    : PutAPI(parent)
{ }

void CategoriesPutAPI::setParams(int idCategory, const QString &name, int cntUse)
{
    m_idCategory = idCategory;
    m_name = name;
    m_cntUse = cntUse;
}

QNetworkRequest CategoriesPutAPI::request()
{
    return ApiRequest::json(
        ApiRequest::url(QStringLiteral("categories/") + QString::number(m_idCategory)));
}

QByteArray CategoriesPutAPI::body()
{
    return ApiRequest::jsonBody(
        {{QStringLiteral("name"), m_name}, {QStringLiteral("cnt_use"), m_cntUse}});
}
