#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

// Building blocks of the request classes' request(), body() and multiPart().
namespace ApiRequest {

// "<API base address>/<path>" with the query.
QUrl url(const QString &path, const QUrlQuery &query = QUrlQuery());

// Appends key=value with the value fully percent-encoded, so that outside
// text ('+', '&', '#', '/' ...) arrives as the text it is.
void addQueryItem(QUrlQuery &query, const QString &key, const QString &value);
void addQueryItem(QUrlQuery &query, const QString &key, int value);

// A request for url without a content type (GET and multipart calls).
QNetworkRequest plain(const QUrl &url);
// A request for url with the content type "application/json".
QNetworkRequest json(const QUrl &url);

// The object in the indented JSON text form.
QByteArray jsonBody(const QJsonObject &object);

// The Content-Disposition of a form-data part, with the file name when one
// is given. Quotes and line breaks of the name are percent-encoded, as web
// browsers do, so that a name cannot end the header or add another.
QByteArray formData(const QString &name, const QString &fileName = QString());

} // namespace ApiRequest
