#include "commentcreateapi.h"

#include "api/apirequest.h"
#include "entities/jsonvalues.h"
#include "entities/requests/replyjson.h"

CommentCreateAPI::CommentCreateAPI(QObject *parent)
    : PostAPI(parent)
{ }

void CommentCreateAPI::setParams(int idIssue, const QString &text)
{
    m_idIssue = idIssue;
    m_text = text;
}

QNetworkRequest CommentCreateAPI::request()
{
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("id_issue"), m_idIssue);
    return ApiRequest::json(ApiRequest::url(QStringLiteral("comments/create"), query));
}

QByteArray CommentCreateAPI::body()
{
    return ApiRequest::jsonBody({{QStringLiteral("text"), m_text}});
}

void CommentCreateAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply)
        return;
    const QJsonObject comment = reply->value(QStringLiteral("comment")).toObject();
    m_idComment = JsonValues::toInt(comment.value(QStringLiteral("id")), 0);
}
