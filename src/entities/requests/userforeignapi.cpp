#include "userforeignapi.h"

#include "api/apirequest.h"

#include <QJsonArray>
#include <QJsonDocument>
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
    QJsonParseError result;
    const QJsonDocument document = QJsonDocument::fromJson(body, &result);
    if (result.error != QJsonParseError::NoError)
        return;
    // An empty or missing list still goes through fromJson, as an empty user.
    const QJsonArray users = document.object().value(QStringLiteral("users")).toArray();
    m_user.fromJson(users.at(0).toObject());
}
