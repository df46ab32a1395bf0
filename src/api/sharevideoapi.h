#pragma once

#include "api/shareuploadapi.h"

#include <memory>

class QFile;

// Uploads a local video file ("draw-screens/create"), shared by link or
// kept private.
class ShareVideoAPI : public ShareUploadAPI
{
    Q_OBJECT

public:
    explicit ShareVideoAPI(QObject *parent = nullptr);
    ~ShareVideoAPI() override;

    void setParams(const QString &filePath, bool shared = true);

    void sendRequest() override;

signals:
    // The service's message on an error reply (empty when it gave none), or
    // why the file could not be sent; emitted before BaseAPI::error.
    void shareVideoError(const QString &message);

protected:
    QHttpPart filePart(QHttpMultiPart *parts) override;
    void emitShareError(const QString &message) override { emit shareVideoError(message); }

private:
    QString m_filePath;
    // The opened file, until the multipart body takes it over.
    std::unique_ptr<QFile> m_file;
};
