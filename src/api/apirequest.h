#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

// Building blocks of the request classes' request(), body() and multiPart().
namespace ApiRequest {

// "<API base address>/<path>" with the query.
QUrl url(const QString &path, const QUrlQuery &query = QUrlQuery());

// Appends key=value with the value fully percent-encoded, so that outside
// text ('+', '&', '#', '/' ...) arrives as the text it is; an empty value
// is sent as "key=".
void addQueryItem(QUrlQuery &query, const QString &key, const QString &value);
void addQueryItem(QUrlQuery &query, const QString &key, int value);
// One "filters[<key>]" item per filter, in key order, each value fully
// percent-encoded.
void addFilters(QUrlQuery &query, const QMap<QString, QString> &filters);

// A request for url without a content type (GET and multipart calls).
QNetworkRequest plain(const QUrl &url);
// A request for url with the content type "application/json".
QNetworkRequest json(const QUrl &url);

// The object in the indented JSON text form.
QByteArray jsonBody(const QJsonObject &object);

// The service's date text, "yyyy-MM-dd HH:mm:ss", of the value as held (no
// change of time zone); empty for a null value.
QString dateText(const QDateTime &dateTime);

// The top-level object of a reply (empty for another JSON value); nothing
// when the body is not a JSON document.
std::optional<QJsonObject> replyObject(const QByteArray &body);

// The Content-Disposition of a form-data part, with the file name when one
// is given. Quotes and line breaks of the name are percent-encoded, as web
// browsers do, so that a name cannot end the header or add another.
QByteArray formData(const QString &name, const QString &fileName = QString());

} // namespace ApiRequest
