#include "userapi.h"

#include "api/apirequest.h"

#include <QJsonObject>

UserAPI::UserAPI(int userId, QObject *parent)
    : GetAPI(parent)
    , m_userId(userId)
{ }

QNetworkRequest UserAPI::request()
{
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("users/%1").arg(m_userId)));
}

void UserAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply)
        return;
    m_user.fromJson(reply->value(QStringLiteral("user")).toObject());
}
