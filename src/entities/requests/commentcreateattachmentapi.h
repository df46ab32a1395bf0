#pragma once

#include "api/postmultipartapi.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>

class QFile;

// Uploads one attachment for a comment ("comments/create-attachments"): a
// local file, streamed from disk, or a picture held in memory as PNG. The
// reply describes the stored attachment.
class CommentCreateAttachmentAPI : public PostMultiPartAPI
{
    Q_OBJECT

public:
    explicit CommentCreateAttachmentAPI(QObject *parent = nullptr);
    ~CommentCreateAttachmentAPI() override;

    // Without data, fileName is the path of the file to upload; with data,
    // the bytes go out as "screenshot.png" and fileName is only kept.
    // Empties the reply object.
    void setParams(const QString &fileName, const QByteArray &data = QByteArray());

    // A file that cannot be opened is not sent: error() reports it with its
    // path in errorMessage().
    void sendRequest() override;

    QString fileName() const { return m_fileName; }
    // The uploaded attachment as an element of a comment's "comment_files";
    // empty before a reply and when the reply named none.
    QJsonObject replyObject() const { return m_replyObject; }

protected:
    QNetworkRequest request() override;
    QHttpMultiPart *multiPart() override;
    void parse(const QByteArray &body) override;

private:
    QString m_fileName;
    QByteArray m_data;
    QJsonObject m_replyObject;
    // The opened file, until the multipart body takes it over.
    std::unique_ptr<QFile> m_file;
};
