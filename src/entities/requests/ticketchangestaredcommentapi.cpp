#include "ticketchangestaredcommentapi.h"

#include "api/apirequest.h"
#include "entities/requests/replyjson.h"

TicketChangeStaredCommentAPI::TicketChangeStaredCommentAPI(QObject *parent)
    : PutAPI(parent)
{ }

void TicketChangeStaredCommentAPI::setParams(int commentId, const QString &uidSection, bool starred)
{
    m_commentId = commentId;
    m_uidSection = uidSection;
    m_isStarred = starred;
}

QNetworkRequest TicketChangeStaredCommentAPI::request()
{
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("id"), m_commentId);
    return ApiRequest::json(ApiRequest::url(QStringLiteral("comments/starred-section"), query));
}

QByteArray TicketChangeStaredCommentAPI::body()
{
    return ApiRequest::jsonBody({{QStringLiteral("is_starred"), m_isStarred},
                                 {QStringLiteral("uid_section"), m_uidSection}});
}

void TicketChangeStaredCommentAPI::parse(const QByteArray &body)
{
    if (!ApiRequest::replyObject(body))
        m_isStarred = !m_isStarred;
}
