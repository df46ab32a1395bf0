#include "forgotpasswordapi.h"

#include "api/apirequest.h"

#include <QJsonObject>

ForgotPasswordAPI::ForgotPasswordAPI(QObject *parent)
    : PostAPI(parent)
{ }

QNetworkRequest ForgotPasswordAPI::request()
{
    return ApiRequest::json(ApiRequest::url(QStringLiteral("forgot-password")));
}

QByteArray ForgotPasswordAPI::body()
{
    return ApiRequest::jsonBody(QJsonObject {{QStringLiteral("email"), m_email}});
}
