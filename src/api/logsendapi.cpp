#include "logsendapi.h"

#include "api/apirequest.h"
#include "core/safefilename.h"

#include <QHttpMultiPart>

LogSendAPI::LogSendAPI(QObject *parent)
    : PostMultiPartAPI(parent)
{ }

void LogSendAPI::setLogs(const QByteArray &archive, const QString &baseName)
{
    m_archive = archive;
    m_baseName = baseName;
}

QString LogSendAPI::archiveFileName(const QString &baseName)
{
    return QStringLiteral("logs-%1.zip").arg(safeFileName(baseName));
}

QNetworkRequest LogSendAPI::request()
{
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("tech/log-tracker")));
}

QHttpMultiPart *LogSendAPI::multiPart()
{
    auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart archive;
    archive.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/zip"));
    archive.setHeader(
        QNetworkRequest::ContentDispositionHeader,
        ApiRequest::formData(QStringLiteral("base_name"), archiveFileName(m_baseName)));
    archive.setBody(m_archive);
    parts->append(archive);
    return parts;
}
