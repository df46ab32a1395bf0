#include "gallery/thumbnailtables.h"

#include "core/globals.h"
#include "core/globals_tables.h"

#include <QMutexLocker>

ThumbnailTables &ThumbnailTables::shared()
{
    return Globals::instance().tables().thumbnails;
}

void ThumbnailTables::clearPaths()
{
    QMutexLocker lock(&m_mutex);
    m_paths.clear();
}

void ThumbnailTables::insertPath(const QString &key, const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_paths.insert(key, path);
}

void ThumbnailTables::removePath(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_paths.remove(key);
}

void ThumbnailTables::removePathIf(const QString &key, const QString &path)
{
    QMutexLocker lock(&m_mutex);
    if (m_paths.value(key) == path)
        m_paths.remove(key);
}

QString ThumbnailTables::path(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_paths.value(key);
}

bool ThumbnailTables::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_paths.contains(key);
}

void ThumbnailTables::setDownloadFailed(const QString &id, bool failed)
{
    QMutexLocker lock(&m_mutex);
    if (failed)
        m_failedIds.insert(id);
    else
        m_failedIds.remove(id);
}

bool ThumbnailTables::hasFailedDownload(const QString &id) const
{
    QMutexLocker lock(&m_mutex);
    return m_failedIds.contains(id);
}
