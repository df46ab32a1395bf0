#include "commentsapi.h"

#include "api/apirequest.h"
#include "entities/entitycollection.h"
#include "entities/requests/replyjson.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace {

const QString kHash = QStringLiteral("hash");

int starredSections(const QJsonArray &comments)
{
    int count = 0;
    for (const QJsonValue &comment : comments)
        count += comment.toObject().value(QStringLiteral("sections")).toArray().size();
    return count;
}

} // namespace

CommentsAPI::CommentsAPI(EntityCollection *comments, QObject *parent)
    : GetAPI(parent)
    , m_comments(comments)
{ }

void CommentsAPI::setParams(int number)
{
    m_number = number;
    m_shareHash.clear();
    startListAtFirstPage();
}

void CommentsAPI::setParams(const QString &shareHash)
{
    m_shareHash = shareHash;
    startListAtFirstPage();
}

QString CommentsAPI::listKey() const
{
    return m_shareHash.isEmpty() ? QString::number(m_number) : kHash + m_shareHash;
}

void CommentsAPI::startListAtFirstPage()
{
    // The page of the last reply belongs to the list that reply came from;
    // another list (a task opened after paging through the previous one)
    // starts at its own page 1 instead of being appended to the old list.
    if (listKey() != m_pagedList)
        resetPage();
}

QNetworkRequest CommentsAPI::request()
{
    QUrlQuery query;
    addQuery(query);
    const QString path = m_shareHash.isEmpty() ? QStringLiteral("comments/index")
                                               : QStringLiteral("comments/shared");
    return ApiRequest::plain(ApiRequest::url(path, query));
}

void CommentsAPI::addQuery(QUrlQuery &query)
{
    GetAPI::addQuery(query);
    if (!m_shareHash.isEmpty())
        ApiRequest::addQueryItem(query, kHash, m_shareHash);
    else
        ApiRequest::addQueryItem(query, QStringLiteral("number"), m_number);
}

void CommentsAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    m_pagedList = listKey();
    m_shareHash.clear();
    if (!reply) {
        emit countCommentsStar(0);
        return;
    }
    const QJsonArray comments = reply->value(QStringLiteral("comments")).toArray();
    emit countCommentsStar(starredSections(comments));
    if (!m_comments)
        return;
    if (currentPage() == 1)
        m_comments->setFromJsonArray(comments);
    else
        m_comments->appendFromJsonArray(comments);
}

QString CommentsAPI::urlForLog(const QUrl &url) const
{
    QUrlQuery query(url);
    if (!query.hasQueryItem(kHash))
        return GetAPI::urlForLog(url);
    QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyEncoded);
    for (auto &item : items) {
        if (item.first == kHash)
            item.second = QStringLiteral("(hidden)");
    }
    query.setQueryItems(items);
    QUrl shown(url);
    shown.setQuery(query);
    return GetAPI::urlForLog(shown);
}
