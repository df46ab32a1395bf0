#pragma once

#include "api/postmultipartapi.h"
#include "api/sharereply.h"

#include <QPixmap>

// Uploads a screenshot from memory as a JPEG with the program's EXIF block
// ("draw-screens/create"), shared by link or kept private.
class ShareImageAPI : public PostMultiPartAPI
{
    Q_OBJECT

public:
    explicit ShareImageAPI(QObject *parent = nullptr);

    // The picture goes out as JPEG under fileName, whatever its suffix.
    void setParams(const QString &fileName, const QPixmap &pixmap, bool shared = true);

    void sendRequest() override;

    QString fileName() const { return m_fileName; }
    int id() const { return m_reply.id(); }
    QString hash() const { return m_reply.hash(); }
    QDateTime created() const { return m_reply.created(); }
    bool isShared() const { return m_reply.isShared(); }
    QString link() const { return m_reply.link(); }

signals:
    // The service's message on an error reply (empty when it gave none), or
    // why the picture could not be sent; emitted before BaseAPI::error.
    void shareImageError(const QString &message);

protected:
    QNetworkRequest request() override;
    QHttpMultiPart *multiPart() override;
    void parse(const QByteArray &body) override;
    void parseError(const QByteArray &body) override;

private:
    QString m_fileName;
    QPixmap m_pixmap;
    bool m_shared = true;
    QByteArray m_jpeg;
    ShareReply m_reply;
};
