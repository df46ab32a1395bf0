#include "attachinfo.h"

#include "entities/requests/commentcreateattachmentapi.h"

#include <QFileInfo>

AttachInfo::AttachInfo(const QString &name, CommentCreateAttachmentAPI *request)
    : request(request)
    , fileName(QFileInfo(name).fileName())
{ }

void AttachInfo::fromJson(const QJsonObject &reply)
{
    const QJsonObject info = reply.value(QStringLiteral("info")).toObject();
    const QJsonObject file = info.value(QStringLiteral("file")).toObject();
    const QJsonObject medium = info.value(QStringLiteral("medium")).toObject();
    const QJsonObject fileSizes = file.value(QStringLiteral("sizes")).toObject();
    const QJsonObject mediumSizes = medium.value(QStringLiteral("sizes")).toObject();
    request = nullptr;
    fileUrl = file.value(QStringLiteral("url")).toString();
    mediumUrl = medium.value(QStringLiteral("url")).toString();
    mimeType = reply.value(QStringLiteral("mime_type")).toString();
    id = reply.value(QStringLiteral("id")).toInt(-1);
    fileWidth = fileSizes.value(QStringLiteral("w")).toInt(-1);
    fileHeight = fileSizes.value(QStringLiteral("h")).toInt(-1);
    mediumWidth = mediumSizes.value(QStringLiteral("w")).toInt(-1);
    mediumHeight = mediumSizes.value(QStringLiteral("h")).toInt(-1);
    isVideo = reply.value(QStringLiteral("is_video")).toBool(false);
    isImage = reply.value(QStringLiteral("is_image")).toBool(false);
}
