#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>

class CommentCreateAttachmentAPI;

// Larger files are not uploaded as attachments.
constexpr qint64 MaxAttachmentBytes = 314572800;

// The record of one attachment upload: made when the upload starts, filled
// from the service's reply, turned into comment markup on sending.
struct AttachInfo
{
    AttachInfo() = default;
    // fileName is the last path component of name.
    AttachInfo(const QString &name, CommentCreateAttachmentAPI *request);

    // Fills the record from the upload reply's first "comment_files"
    // object and forgets the request; missing sizes read -1.
    void fromJson(const QJsonObject &reply);

    QPointer<CommentCreateAttachmentAPI> request;
    QString fileName;
    QString caption;
    QString fileUrl;
    QString mediumUrl;
    QString mimeType;
    int id = -1;
    int fileWidth = 0;
    int fileHeight = 0;
    int mediumWidth = 0;
    int mediumHeight = 0;
    bool isVideo = false;
    bool isImage = false;
};
