#include "testrequests.h"

#include "api/serviceconstants.h"

#include <QUrl>
#include <QUrlQuery>

QNetworkRequest testRequest(const QString &path, const QUrlQuery &query, bool json)
{
    QUrl url(Service::apiBaseUrl() + QLatin1Char('/') + path);
    url.setQuery(query);
    QNetworkRequest request(url);
    if (json)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    return request;
}

TestGet::TestGet(const QString &path, QObject *parent)
    : GetAPI(parent)
    , m_path(path)
{ }

QNetworkRequest TestGet::request()
{
    QUrlQuery query;
    addQuery(query);
    if (!m_tag.isEmpty())
        query.addQueryItem(QStringLiteral("tag"), m_tag);
    return testRequest(m_path, query, false);
}

void TestGet::readHeaders(QNetworkReply *reply)
{
    steps.append(QStringLiteral("readHeaders"));
    GetAPI::readHeaders(reply);
}

void TestGet::parse(const QByteArray &body)
{
    steps.append(QStringLiteral("parse"));
    replyBody = body;
}
