#include "shareimageapi.h"

#include "api/apirequest.h"
#include "core/globals.h"
#include "platform/exif/jpegexifwriter.h"

#include <QBuffer>
#include <QHttpMultiPart>

ShareImageAPI::ShareImageAPI(QObject *parent)
    : ShareUploadAPI(parent)
{ }

void ShareImageAPI::setParams(const QString &fileName, const QPixmap &pixmap, bool shared)
{
    m_fileName = fileName;
    m_pixmap = pixmap;
    setShared(shared);
}

void ShareImageAPI::sendRequest()
{
    // The picture as the program saves it: JPEG at quality 80 with EXIF.
    m_jpeg.clear();
    QBuffer buffer(&m_jpeg);
    if (m_pixmap.isNull() || !buffer.open(QIODevice::WriteOnly)
        || !m_pixmap.save(&buffer, "JPEG", 80)) {
        m_jpeg.clear();
        failBeforeSending(tr("The screenshot could not be encoded for the upload."));
        return;
    }
    jpgExif(&buffer, Globals::exifSoftware());
    ShareUploadAPI::sendRequest();
}

QHttpPart ShareImageAPI::filePart(QHttpMultiPart *)
{
    QHttpPart image;
    image.setRawHeader("Content-Type", "image/jpeg");
    image.setRawHeader("Content-Disposition",
                       ApiRequest::formData(QStringLiteral("img"), m_fileName));
    image.setBody(m_jpeg);
    return image;
}
