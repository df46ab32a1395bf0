#include "attachinfo.h"

#include "entities/requests/commentcreateattachmentapi.h"

#include <QFileInfo>

AttachInfo::AttachInfo(const QString &name, CommentCreateAttachmentAPI *request)
    : request(request)
    , fileName(QFileInfo(name).fileName())
{
}
