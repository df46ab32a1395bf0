#include "gallery/thumbnailnotifier.h"

#include <QCoreApplication>
#include <QThread>

ThumbnailNotifier *ThumbnailNotifier::instance()
{
    static ThumbnailNotifier *notifier = [] {
        auto *created = new ThumbnailNotifier;
        if (QCoreApplication::instance())
            created->moveToThread(QCoreApplication::instance()->thread());
        return created;
    }();
    return notifier;
}

void ThumbnailNotifier::notifyRendered(const QString &key, const QString &idOrPath, bool video)
{
    ThumbnailNotifier *notifier = instance();
    QMetaObject::invokeMethod(
        notifier,
        [notifier, key, idOrPath, video] { emit notifier->rendered(key, idOrPath, video); },
        Qt::QueuedConnection);
}
