#include "usersbyprojectapi.h"

#include "api/apirequest.h"

#include <QJsonObject>
#include <QUrlQuery>

UsersByProjectAPI::UsersByProjectAPI(QObject *parent)
    : GetAPI(parent)
{ }

QNetworkRequest UsersByProjectAPI::request()
{
    QUrlQuery query;
    addQuery(query);
    if (m_projectId != -1)
        ApiRequest::addQueryItem(query, QStringLiteral("id"), m_projectId);
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("users/by-project"), query));
}

void UsersByProjectAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply)
        return;
    m_users = reply->value(QStringLiteral("users")).toArray();
}
