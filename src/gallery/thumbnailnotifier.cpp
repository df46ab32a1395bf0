#include "gallery/thumbnailnotifier.h"

void ThumbnailNotifier::notifyRendered(const QString &key, const QString &idOrPath, bool video)
{
    QMetaObject::invokeMethod(
        this, [this, key, idOrPath, video] { emit rendered(key, idOrPath, video); },
        Qt::QueuedConnection);
}
