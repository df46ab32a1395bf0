#include "apirequest.h"

#include "api/serviceconstants.h"

#include <QJsonDocument>

namespace ApiRequest {

QUrl url(const QString &path, const QUrlQuery &query)
{
    QUrl result(Service::apiBaseUrl() + QLatin1Char('/') + path);
    if (!query.isEmpty())
        result.setQuery(query);
    return result;
}

void addQueryItem(QUrlQuery &query, const QString &key, const QString &value)
{
    // An empty encoding is a null text, which the query would write as a
    // bare "key" without "=".
    const QByteArray encoded = QUrl::toPercentEncoding(value);
    query.addQueryItem(key, encoded.isEmpty() ? QStringLiteral("") : QString::fromLatin1(encoded));
}

void addQueryItem(QUrlQuery &query, const QString &key, int value)
{
    query.addQueryItem(key, QString::number(value));
}

void addFilters(QUrlQuery &query, const QMap<QString, QString> &filters)
{
    for (auto it = filters.cbegin(); it != filters.cend(); ++it)
        addQueryItem(query, QStringLiteral("filters[%1]").arg(it.key()), it.value());
}

QNetworkRequest plain(const QUrl &url)
{
    return QNetworkRequest(url);
}

QNetworkRequest json(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return request;
}

QByteArray jsonBody(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QString dateText(const QDateTime &dateTime)
{
    return dateTime.toString(Service::DateTimeFormat);
}

std::optional<QJsonObject> replyObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document.object();
}

QByteArray formData(const QString &name, const QString &fileName)
{
    auto quoted = [](const QString &text) {
        QByteArray bytes = text.toUtf8();
        bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
        return '"' + bytes + '"';
    };
    QByteArray disposition = "form-data; name=" + quoted(name);
    if (!fileName.isNull())
        disposition += "; filename=" + quoted(fileName);
    return disposition;
}

} // namespace ApiRequest
