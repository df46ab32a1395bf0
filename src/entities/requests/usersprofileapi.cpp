#include "usersprofileapi.h"

#include "api/apirequest.h"

#include <QJsonDocument>

UsersProfileAPI::UsersProfileAPI(QObject *parent)
    : GetAPI(parent)
{ }

QNetworkRequest UsersProfileAPI::request()
{
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("users/profile")));
}

void UsersProfileAPI::parse(const QByteArray &body)
{
    QJsonParseError result;
    const QJsonDocument document = QJsonDocument::fromJson(body, &result);
    if (result.error != QJsonParseError::NoError)
        return;
    m_user.fromJson(document.object().value(QStringLiteral("user")).toObject());
}
