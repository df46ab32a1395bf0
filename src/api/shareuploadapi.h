#pragma once

#include "api/postmultipartapi.h"
#include "api/sharereply.h"

class QHttpPart;

// The upload of a screenshot or a video ("draw-screens/create"), shared by
// link or kept private: the multipart body is the file under "img" and the
// "is_shared" flag; the reply fills id(), hash(), created() and link().
class ShareUploadAPI : public PostMultiPartAPI
{
    Q_OBJECT

public:
    int id() const { return m_reply.id(); }
    QString hash() const { return m_reply.hash(); }
    QDateTime created() const { return m_reply.created(); }
    bool isShared() const { return m_reply.isShared(); }
    QString link() const { return m_reply.link(); }

protected:
    explicit ShareUploadAPI(QObject *parent);

    // Whether the next upload is shared; forgets the last reply's id.
    void setShared(bool shared);
    // The file's part of the body; parts is the body it goes into.
    virtual QHttpPart filePart(QHttpMultiPart *parts) = 0;
    // Emits the request's own error signal with message.
    virtual void emitShareError(const QString &message) = 0;
    // The upload cannot go out: the error signal, then BaseAPI::error.
    void failBeforeSending(const QString &message);

    QNetworkRequest request() override;
    QHttpMultiPart *multiPart() override;
    void parse(const QByteArray &body) override;
    void parseError(const QByteArray &body) override;

private:
    bool m_shared = true;
    ShareReply m_reply;
};
