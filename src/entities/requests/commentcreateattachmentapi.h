#pragma once

#include "api/postmultipartapi.h"
#include "entities/requests/attachmentsnapshot.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>

class QFile;

// Uploads one attachment for a comment ("comments/create-attachments"): a
// local file, or a picture held in memory as PNG. The reply describes the
// stored attachment.
//
// A local file is uploaded as it was when setParams named it: only a
// regular file, copied off the GUI thread into a private folder before the
// request starts (see AttachmentSnapshot); one that changed meanwhile is
// reported through error() and not sent.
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

    // A file that cannot be read, is no regular file or changed since
    // setParams is not sent: error() reports it with its path in
    // errorMessage(), at once when the file is missing or no regular file.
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
    void onSnapshot(const AttachmentSnapshot &snapshot);

    QString m_fileName;
    AttachmentStamp m_stamp;
    AttachmentSnapshot m_snapshot;
    std::shared_ptr<std::atomic_bool> m_cancelSnapshot;
    QByteArray m_data;
    QJsonObject m_replyObject;
    // The opened file, until the multipart body takes it over.
    std::unique_ptr<QFile> m_file;
};
