#pragma once

#include "api/postmultipartapi.h"
#include "api/sharereply.h"

#include <memory>

class QFile;

// Uploads a local video file ("draw-screens/create"), shared by link or
// kept private.
class ShareVideoAPI : public PostMultiPartAPI
{
    Q_OBJECT

public:
    explicit ShareVideoAPI(QObject *parent = nullptr);
    ~ShareVideoAPI() override;

    void setParams(const QString &filePath, bool shared = true);

    void sendRequest() override;

    int id() const { return m_reply.id(); }
    QString hash() const { return m_reply.hash(); }
    QDateTime created() const { return m_reply.created(); }
    bool isShared() const { return m_reply.isShared(); }
    QString link() const { return m_reply.link(); }

signals:
    // The service's message on an error reply (empty when it gave none), or
    // why the file could not be sent; emitted before BaseAPI::error.
    void shareVideoError(const QString &message);

protected:
    QNetworkRequest request() override;
    QHttpMultiPart *multiPart() override;
    void parse(const QByteArray &body) override;
    void parseError(const QByteArray &body) override;

private:
    QString m_filePath;
    bool m_shared = true;
    // The opened file, until the multipart body takes it over.
    std::unique_ptr<QFile> m_file;
    ShareReply m_reply;
};
