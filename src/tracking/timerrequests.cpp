#include "timerrequests.h"

#include "api/serviceconstants.h"
#include "tracking/timer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace TimerRequests {

QNetworkRequest plainRequest(const QString &path, const QUrlQuery &query)
{
    QUrl url(Service::apiBaseUrl() + path);
    if (!query.isEmpty())
        url.setQuery(query);
    return QNetworkRequest(url);
}

QNetworkRequest jsonRequest(const QString &path, const QUrlQuery &query)
{
    QNetworkRequest request = plainRequest(path, query);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return request;
}

QString dateText(const QDateTime &dateTime)
{
    return dateTime.toString(Service::DateTimeFormat);
}

void readTimer(const QByteArray &body, const QString &key, Timer *timer)
{
    QJsonParseError result;
    const QJsonDocument document = QJsonDocument::fromJson(body, &result);
    if (result.error != QJsonParseError::NoError) {
        timer->clear();
        return;
    }
    const QJsonObject object = document.object();
    timer->fromJson(key.isEmpty() ? object : object.value(key).toObject());
}

} // namespace TimerRequests
