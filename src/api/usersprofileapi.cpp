#include "usersprofileapi.h"

#include "api/serviceconstants.h"

#include <QJsonDocument>
#include <QUrl>

UsersProfileAPI::UsersProfileAPI(QObject *parent)
    : GetAPI(parent)
{ }

QNetworkRequest UsersProfileAPI::request()
{
    return QNetworkRequest(QUrl(Service::apiBaseUrl() + QStringLiteral("/users/profile")));
}

void UsersProfileAPI::parse(const QByteArray &body)
{
    QJsonParseError result;
    const QJsonDocument document = QJsonDocument::fromJson(body, &result);
    if (result.error != QJsonParseError::NoError)
        return;
    m_user.fromJson(document.object().value(QStringLiteral("user")).toObject());
}
