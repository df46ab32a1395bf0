#include "sharevideoapi.h"

#include "api/apirequest.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>

ShareVideoAPI::ShareVideoAPI(QObject *parent)
    : PostMultiPartAPI(parent)
{ }

ShareVideoAPI::~ShareVideoAPI() = default;

void ShareVideoAPI::setParams(const QString &filePath, bool shared)
{
    m_filePath = filePath;
    m_shared = shared;
    m_reply.resetId();
}

void ShareVideoAPI::sendRequest()
{
    m_file = std::make_unique<QFile>(m_filePath);
    if (!m_file->open(QIODevice::ReadOnly)) {
        const QString message = tr("The video %1 could not be read: %2")
                                    .arg(QFileInfo(m_filePath).fileName(), m_file->errorString());
        m_file.reset();
        emit shareVideoError(message);
        failUnsent(message);
        return;
    }
    PostMultiPartAPI::sendRequest();
}

QNetworkRequest ShareVideoAPI::request()
{
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("draw-screens/create")));
}

QHttpMultiPart *ShareVideoAPI::multiPart()
{
    auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart video;
    video.setRawHeader("Content-Type",
                       QMimeDatabase().mimeTypeForFile(m_filePath).name().toLatin1());
    video.setRawHeader(
        "Content-Disposition",
        ApiRequest::formData(QStringLiteral("img"), QFileInfo(m_filePath).fileName()));
    QFile *file = m_file.release();
    file->setParent(parts);
    video.setBodyDevice(file);
    parts->append(video);

    QHttpPart shared;
    shared.setRawHeader("Content-Disposition", ApiRequest::formData(QStringLiteral("is_shared")));
    shared.setBody(m_shared ? "1" : "0");
    parts->append(shared);
    return parts;
}

void ShareVideoAPI::parse(const QByteArray &body)
{
    m_reply.read(body);
}

void ShareVideoAPI::parseError(const QByteArray &body)
{
    QString message;
    if (ShareReply::errorMessage(body, message))
        emit shareVideoError(message);
}
