#include "userforeignapi.h"

#include "api/serviceconstants.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

UserForeignAPI::UserForeignAPI(int userId, QObject *parent)
    : UserAPI(userId, parent)
{ }

QNetworkRequest UserForeignAPI::request()
{
    QUrlQuery query;
    addQuery(query);
    query.addQueryItem(QStringLiteral("ids"), QString::number(userId()));
    QUrl url(Service::apiBaseUrl() + QStringLiteral("/users/foreign"));
    url.setQuery(query);
    return QNetworkRequest(url);
}

void UserForeignAPI::parse(const QByteArray &body)
{
    QJsonParseError result;
    const QJsonDocument document = QJsonDocument::fromJson(body, &result);
    if (result.error != QJsonParseError::NoError)
        return;
    // An empty or missing list still goes through fromJson, as an empty user.
    const QJsonArray users = document.object().value(QStringLiteral("users")).toArray();
    m_user.fromJson(users.at(0).toObject());
}
