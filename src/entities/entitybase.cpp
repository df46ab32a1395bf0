#include "entitybase.h"

#include "core/globals.h"
#include "entities/imagedownloader.h"

#include <QPointer>
#include <QUrl>

namespace {

// Picture addresses come from the service's JSON; only web addresses are
// fetched (or looked up), anything else counts as no picture.
bool isWebAddress(const QString &url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

EntityBase::EntityBase(QObject *parent)
    : QObject(parent)
{ }

bool EntityBase::setPixmap(const QString &url, QPixmap *target)
{
    if (url.isEmpty() || !isWebAddress(url)) {
        *target = QPixmap();
        emit dataUpdated();
        return true;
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
    return false;
}
