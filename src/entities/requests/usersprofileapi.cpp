#include "usersprofileapi.h"

#include "api/apirequest.h"

#include <QJsonObject>

UsersProfileAPI::UsersProfileAPI(QObject *parent)
    : GetAPI(parent)
{ }

QNetworkRequest UsersProfileAPI::request()
{
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("users/profile")));
}

void UsersProfileAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply)
        return;
    m_user.fromJson(reply->value(QStringLiteral("user")).toObject());
}
