#include "imagedownloader.h"

#include <QHash>

namespace {

QHash<QString, QPixmap> &pixmapTable()
{
    static QHash<QString, QPixmap> table;
    return table;
}

} // namespace

ImageDownloader::ImageDownloader(QObject *parent)
    : QObject(parent)
{ }

bool ImageDownloader::findPixmap(const QString &key, QPixmap &pixmap)
{
    QHash<QString, QPixmap> &table = pixmapTable();
    const auto it = table.constFind(key);
    if (it == table.constEnd())
        return false;
    if (it->isNull()) {
        table.erase(it);
        return false;
    }
    pixmap = *it;
    return true;
}

void ImageDownloader::insertPixmap(const QString &key, const QPixmap &pixmap)
{
    pixmapTable().insert(key, pixmap);
}
