#include "userapi.h"

#include "api/serviceconstants.h"

#include <QJsonDocument>
#include <QUrl>

UserAPI::UserAPI(int userId, QObject *parent)
    : GetAPI(parent)
    , m_userId(userId)
{ }

QNetworkRequest UserAPI::request()
{
    return QNetworkRequest(
        QUrl(Service::apiBaseUrl() + QStringLiteral("/users/") + QString::number(m_userId)));
}

void UserAPI::parse(const QByteArray &body)
{
    QJsonParseError result;
    const QJsonDocument document = QJsonDocument::fromJson(body, &result);
    if (result.error != QJsonParseError::NoError)
        return;
    m_user.fromJson(document.object().value(QStringLiteral("user")).toObject());
}
