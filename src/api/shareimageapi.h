#pragma once

#include "api/shareuploadapi.h"

#include <QPixmap>

// Uploads a screenshot from memory as a JPEG with the program's EXIF block
// ("draw-screens/create"), shared by link or kept private.
class ShareImageAPI : public ShareUploadAPI
{
    Q_OBJECT

public:
    explicit ShareImageAPI(QObject *parent = nullptr);

    // The picture goes out as JPEG under fileName, whatever its suffix.
    void setParams(const QString &fileName, const QPixmap &pixmap, bool shared = true);

    void sendRequest() override;

    QString fileName() const { return m_fileName; }

signals:
    // The service's message on an error reply (empty when it gave none), or
    // why the picture could not be sent; emitted before BaseAPI::error.
    void shareImageError(const QString &message);

protected:
    QHttpPart filePart(QHttpMultiPart *parts) override;
    void emitShareError(const QString &message) override { emit shareImageError(message); }

private:
    QString m_fileName;
    QPixmap m_pixmap;
    QByteArray m_jpeg;
};
