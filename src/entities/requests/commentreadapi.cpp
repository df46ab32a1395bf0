#include "commentreadapi.h"

#include "api/apirequest.h"

CommentReadAPI::CommentReadAPI(QObject *parent)
    : PutAPI(parent)
{ }

void CommentReadAPI::setParams(int idComment)
{
    m_body = {{QStringLiteral("id_comment"), QString::number(idComment)}};
}

QNetworkRequest CommentReadAPI::request()
{
    return ApiRequest::json(ApiRequest::url(QStringLiteral("events/read-by-comment")));
}

QByteArray CommentReadAPI::body()
{
    return ApiRequest::jsonBody(m_body);
}

void CommentReadAPI::parse(const QByteArray &)
{ }
