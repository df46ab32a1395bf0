#include "usersbyprojectapi.h"

#include "api/apirequest.h"

#include <QJsonDocument>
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
    QJsonParseError result;
    const QJsonDocument document = QJsonDocument::fromJson(body, &result);
    if (result.error != QJsonParseError::NoError)
        return;
    m_users = document.object().value(QStringLiteral("users")).toArray();
}
