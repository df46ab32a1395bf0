#include "pixmaptable.h"

#include <QHash>

namespace {

QHash<QString, QPixmap> &table()
{
    static QHash<QString, QPixmap> pixmaps;
    return pixmaps;
}

} // namespace

bool PixmapTable::find(const QString &key, QPixmap &pixmap)
{
    QHash<QString, QPixmap> &pixmaps = table();
    const auto it = pixmaps.constFind(key);
    if (it == pixmaps.constEnd())
        return false;
    if (it->isNull()) {
        pixmaps.erase(it);
        return false;
    }
    pixmap = *it;
    return true;
}

void PixmapTable::insert(const QString &key, const QPixmap &pixmap)
{
    table().insert(key, pixmap);
}
