#include "shareimageapi.h"

#include "api/apirequest.h"
#include "core/globals.h"
#include "platform/exif/jpegexifwriter.h"

#include <QBuffer>
#include <QHttpMultiPart>

namespace {

QHttpPart isSharedPart(bool shared)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", ApiRequest::formData(QStringLiteral("is_shared")));
    part.setBody(shared ? "1" : "0");
    return part;
}

} // namespace

ShareImageAPI::ShareImageAPI(QObject *parent)
    : PostMultiPartAPI(parent)
{ }

void ShareImageAPI::setParams(const QString &fileName, const QPixmap &pixmap, bool shared)
{
    m_fileName = fileName;
    m_pixmap = pixmap;
    m_shared = shared;
    m_reply.resetId();
}

void ShareImageAPI::sendRequest()
{
    // The picture as the program saves it: JPEG at quality 80 with EXIF.
    m_jpeg.clear();
    QBuffer buffer(&m_jpeg);
    if (m_pixmap.isNull() || !buffer.open(QIODevice::WriteOnly)
        || !m_pixmap.save(&buffer, "JPEG", 80)) {
        m_jpeg.clear();
        const QString message = tr("The screenshot could not be encoded for the upload.");
        emit shareImageError(message);
        failUnsent(message);
        return;
    }
    jpgExif(&buffer, Globals::exifSoftware());
    PostMultiPartAPI::sendRequest();
}

QNetworkRequest ShareImageAPI::request()
{
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("draw-screens/create")));
}

QHttpMultiPart *ShareImageAPI::multiPart()
{
    auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart image;
    image.setRawHeader("Content-Type", "image/jpeg");
    image.setRawHeader("Content-Disposition",
                       ApiRequest::formData(QStringLiteral("img"), m_fileName));
    image.setBody(m_jpeg);
    parts->append(image);
    parts->append(isSharedPart(m_shared));
    return parts;
}

void ShareImageAPI::parse(const QByteArray &body)
{
    m_reply.read(body);
}

void ShareImageAPI::parseError(const QByteArray &body)
{
    QString message;
    if (ShareReply::errorMessage(body, message))
        emit shareImageError(message);
}
