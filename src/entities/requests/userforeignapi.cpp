#include "userforeignapi.h"

#include "api/apirequest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

UserForeignAPI::UserForeignAPI(int userId, QObject *parent)
    : UserAPI(userId, parent)
{ }

QNetworkRequest UserForeignAPI::request()
{
    QUrlQuery query;
    addQuery(query);
    ApiRequest::addQueryItem(query, QStringLiteral("ids"), userId());
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("users/foreign"), query));
}

void UserForeignAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply)
        return;
    // An empty or missing list still goes through fromJson, as an empty user.
    const QJsonArray users = reply->value(QStringLiteral("users")).toArray();
    m_user.fromJson(users.at(0).toObject());
}
