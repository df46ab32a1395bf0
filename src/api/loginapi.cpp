#include "loginapi.h"

#include "api/accesstokenstore.h"
#include "api/apirequest.h"
#include "core/globals.h"
#include "core/options.h"

#include <QJsonDocument>

LoginAPI::LoginAPI(QObject *parent)
    : PostAPI(parent)
{ }

void LoginAPI::setParams(const QString &email, const QString &password)
{
    m_email = email;
    m_password = password;
}

QNetworkRequest LoginAPI::request()
{
    return ApiRequest::json(ApiRequest::url(QStringLiteral("auth/login")));
}

QByteArray LoginAPI::body()
{
    // The member name "password" keeps the body out of the request log.
    const QJsonObject object {{QStringLiteral("email"), m_email},
                              {QStringLiteral("password"), m_password}};
    return ApiRequest::jsonBody(object);
}

void LoginAPI::parse(const QByteArray &body)
{
    m_tokenReceived = false;
    QJsonParseError result;
    const QJsonDocument document = QJsonDocument::fromJson(body, &result);
    if (result.error != QJsonParseError::NoError)
        return;
    const QJsonObject reply = document.object();
    Options *options = Globals::instance().options();
    const QString token = reply.value(QStringLiteral("token")).toString();
    m_tokenReceived = !token.isEmpty();
    setAccessToken(options->accessToken(), token);
    m_appInit = reply.value(QStringLiteral("app_init")).toObject();
    options->takeUserReply(reply.value(QStringLiteral("user")).toObject());
}
