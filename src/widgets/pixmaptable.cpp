#include "pixmaptable.h"

#include "core/globals.h"
#include "core/globals_tables.h"

bool PixmapTable::find(const QString &key, QPixmap &pixmap)
{
    return Globals::instance().tables().pixmaps.lookUp(key, pixmap);
}

void PixmapTable::insert(const QString &key, const QPixmap &pixmap)
{
    Globals::instance().tables().pixmaps.store(key, pixmap);
}

bool PixmapTable::lookUp(const QString &key, QPixmap &pixmap)
{
    const auto it = m_pixmaps.constFind(key);
    if (it == m_pixmaps.constEnd())
        return false;
    if (it->isNull()) {
        m_pixmaps.erase(it);
        return false;
    }
    pixmap = *it;
    return true;
}

void PixmapTable::store(const QString &key, const QPixmap &pixmap)
{
    m_pixmaps.insert(key, pixmap);
}
