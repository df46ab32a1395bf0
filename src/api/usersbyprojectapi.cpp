#include "usersbyprojectapi.h"

#include "api/serviceconstants.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

UsersByProjectAPI::UsersByProjectAPI(QObject *parent)
    : GetAPI(parent)
{ }

QNetworkRequest UsersByProjectAPI::request()
{
    QUrlQuery query;
    addQuery(query);
    if (m_projectId != -1)
        query.addQueryItem(QStringLiteral("id"), QString::number(m_projectId));
    QUrl url(Service::apiBaseUrl() + QStringLiteral("/users/by-project"));
    url.setQuery(query);
    return QNetworkRequest(url);
}

void UsersByProjectAPI::parse(const QByteArray &body)
{
    QJsonParseError result;
    const QJsonDocument document = QJsonDocument::fromJson(body, &result);
    if (result.error != QJsonParseError::NoError)
        return;
    m_users = document.object().value(QStringLiteral("users")).toArray();
}
