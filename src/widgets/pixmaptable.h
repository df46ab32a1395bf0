#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

// The process-wide pixmap table shared by the interface painters and the
// image downloader: keyed by image address or by any key a painter chooses.
// The hub holds the one of the process (Globals::pixmapTable), which find()
// and insert() use. It has no lock (GUI thread only) and nothing evicts its
// entries.
class PixmapTable
{
public:
    // Copies the pixmap stored under key into pixmap and returns true. An
    // absent key returns false and leaves pixmap alone; an entry holding a
    // null pixmap counts as absent and is removed.
    static bool find(const QString &key, QPixmap &pixmap);
    // Stores pixmap under key, replacing an entry of the same key.
    static void insert(const QString &key, const QPixmap &pixmap);

    // The same on this table.
    bool lookUp(const QString &key, QPixmap &pixmap);
    void store(const QString &key, const QPixmap &pixmap);

private:
    QHash<QString, QPixmap> m_pixmaps;
};
