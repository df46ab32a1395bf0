#include "entitybase.h"

#include "core/globals.h"
#include "entities/imagedownloader.h"

#include <QPointer>

EntityBase::EntityBase(QObject *parent)
    : QObject(parent)
{ }

void EntityBase::setPixmap(const QString &url, QPixmap *target)
{
    if (url.isEmpty()) {
        *target = QPixmap();
        emit dataUpdated();
        return;
    }
    // The entity may be gone when the picture arrives; target is one of its
    // members, so it is written only while the entity lives.
    QPointer<EntityBase> self(this);
    *target = Globals::instance().imageDownloader()->loadPixmap(
        url, [self, target](const QPixmap &pixmap) {
            if (!self)
                return;
            *target = pixmap;
            emit self->dataUpdated();
        });
}
