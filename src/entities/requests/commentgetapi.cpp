#include "commentgetapi.h"

#include "api/apirequest.h"
#include "entities/entitybase.h"
#include "entities/entitycollection.h"
#include "entities/jsonvalues.h"
#include "entities/requests/replyjson.h"

#include <QUrlQuery>

CommentGetAPI::CommentGetAPI(EntityCollection *comments, QObject *parent)
    : GetAPI(parent)
    , m_comments(comments)
{ }

void CommentGetAPI::setParams(int idComment)
{
    m_idComment = idComment;
}

QNetworkRequest CommentGetAPI::request()
{
    QUrlQuery query;
    addQuery(query);
    const QString path = QStringLiteral("comments/%1").arg(m_idComment);
    return ApiRequest::plain(ApiRequest::url(path, query));
}

void CommentGetAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply || !m_comments)
        return;
    const QJsonObject comment = reply->value(QStringLiteral("comment")).toObject();
    if (comment.isEmpty())
        return;
    const int row
        = m_comments->indexById(JsonValues::toInt(comment.value(QStringLiteral("id")), 0));
    if (row < 0) {
        m_comments->appendFromJsonObject(comment);
        return;
    }
    // The refill announces itself: the comment's dataUpdated becomes the
    // collection's entityUpdated for that row.
    m_comments->entityAt(row)->fromJson(comment);
}
