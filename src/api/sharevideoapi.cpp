#include "sharevideoapi.h"

#include "api/apirequest.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>

ShareVideoAPI::ShareVideoAPI(QObject *parent)
    : ShareUploadAPI(parent)
{ }

ShareVideoAPI::~ShareVideoAPI() = default;

void ShareVideoAPI::setParams(const QString &filePath, bool shared)
{
    m_filePath = filePath;
    setShared(shared);
}

void ShareVideoAPI::sendRequest()
{
    m_file = std::make_unique<QFile>(m_filePath);
    if (!m_file->open(QIODevice::ReadOnly)) {
        const QString message = tr("The video %1 could not be read: %2")
                                    .arg(QFileInfo(m_filePath).fileName(), m_file->errorString());
        m_file.reset();
        failBeforeSending(message);
        return;
    }
    ShareUploadAPI::sendRequest();
}

QHttpPart ShareVideoAPI::filePart(QHttpMultiPart *parts)
{
    QHttpPart video;
    video.setRawHeader("Content-Type",
                       QMimeDatabase().mimeTypeForFile(m_filePath).name().toLatin1());
    video.setRawHeader(
        "Content-Disposition",
        ApiRequest::formData(QStringLiteral("img"), QFileInfo(m_filePath).fileName()));
    QFile *file = m_file.release();
    file->setParent(parts);
    video.setBodyDevice(file);
    return video;
}
