#include "commentreplyapi.h"

#include "api/apirequest.h"

CommentReplyAPI::CommentReplyAPI(QObject *parent)
    : PostAPI(parent)
{ }

void CommentReplyAPI::setParams(int idIssue, int idComment, const QString &uidSection,
                                const QString &text)
{
    m_idIssue = idIssue;
    m_idComment = idComment;
    m_uidSection = uidSection;
    m_text = text;
}

QNetworkRequest CommentReplyAPI::request()
{
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("id_comment"), m_idComment);
    if (!m_uidSection.isEmpty())
        ApiRequest::addQueryItem(query, QStringLiteral("uid_section"), m_uidSection);
    return ApiRequest::json(ApiRequest::url(QStringLiteral("comments/reply"), query));
}

QByteArray CommentReplyAPI::body()
{
    return ApiRequest::jsonBody({{QStringLiteral("text"), m_text}});
}

void CommentReplyAPI::parse(const QByteArray &)
{ }
