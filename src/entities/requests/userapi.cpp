#include "userapi.h"

#include "api/apirequest.h"

#include <QJsonDocument>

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
    QJsonParseError result;
    const QJsonDocument document = QJsonDocument::fromJson(body, &result);
    if (result.error != QJsonParseError::NoError)
        return;
    m_user.fromJson(document.object().value(QStringLiteral("user")).toObject());
}
