#include "shareuploadapi.h"

#include "api/apirequest.h"

#include <QHttpMultiPart>

ShareUploadAPI::ShareUploadAPI(QObject *parent)
    : PostMultiPartAPI(parent)
{ }

void ShareUploadAPI::setShared(bool shared)
{
    m_shared = shared;
    m_reply.resetId();
}

void ShareUploadAPI::failBeforeSending(const QString &message)
{
    emitShareError(message);
    failUnsent(message);
}

QNetworkRequest ShareUploadAPI::request()
{
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("draw-screens/create")));
}

QHttpMultiPart *ShareUploadAPI::multiPart()
{
    auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    parts->append(filePart(parts));
    QHttpPart shared;
    shared.setRawHeader("Content-Disposition", ApiRequest::formData(QStringLiteral("is_shared")));
    shared.setBody(m_shared ? "1" : "0");
    parts->append(shared);
    return parts;
}

void ShareUploadAPI::parse(const QByteArray &body)
{
    m_reply.read(body);
}

void ShareUploadAPI::parseError(const QByteArray &body)
{
    QString message;
    if (ShareReply::errorMessage(body, message))
        emitShareError(message);
}
