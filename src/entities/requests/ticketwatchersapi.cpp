#include "ticketwatchersapi.h"

#include "api/apirequest.h"
#include "entities/jsonvalues.h"
#include "entities/requests/replyjson.h"

#include <QJsonArray>

namespace {

QJsonArray numbers(const QList<int> &ids)
{
    QJsonArray array;
    for (int id : ids)
        array.append(id);
    return array;
}

} // namespace

TicketWatchersAPI::TicketWatchersAPI(QObject *parent)
    : PutAPI(parent)
{ }

void TicketWatchersAPI::setParams(int id, const QList<int> &excludeAdd,
                                  const QList<int> &excludeDel)
{
    m_id = id;
    m_excludeAdd = excludeAdd;
    m_excludeDel = excludeDel;
}

QNetworkRequest TicketWatchersAPI::request()
{
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("id"), m_id);
    return ApiRequest::json(ApiRequest::url(QStringLiteral("issues/watchers"), query));
}

QByteArray TicketWatchersAPI::body()
{
    QJsonObject object;
    if (!m_excludeAdd.isEmpty())
        object.insert(QStringLiteral("id_watchers_exclude_add"), numbers(m_excludeAdd));
    if (!m_excludeDel.isEmpty())
        object.insert(QStringLiteral("id_watchers_exclude_del"), numbers(m_excludeDel));
    return ApiRequest::jsonBody(object);
}

void TicketWatchersAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply)
        return;
    m_watchersExclude.clear();
    const QJsonArray excluded
        = ReplyJson::issue(*reply).value(QStringLiteral("watchersExclude")).toArray();
    for (const QJsonValue &watcher : excluded) {
        const int idUser
            = JsonValues::toInt(watcher.toObject().value(QStringLiteral("id_user")), -1);
        if (idUser != -1)
            m_watchersExclude.append(idUser);
    }
}
