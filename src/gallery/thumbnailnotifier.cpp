#include "gallery/thumbnailnotifier.h"

#include "gallery/thumbnailrenderpool.h"

ThumbnailNotifier *ThumbnailNotifier::instance()
{
    return ThumbnailRenderPool::shared().notifier();
}

void ThumbnailNotifier::notifyRendered(const QString &key, const QString &idOrPath, bool video)
{
    ThumbnailNotifier *notifier = instance();
    QMetaObject::invokeMethod(
        notifier,
        [notifier, key, idOrPath, video] { emit notifier->rendered(key, idOrPath, video); },
        Qt::QueuedConnection);
}
