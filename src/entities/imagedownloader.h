#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

// Turns image addresses into pixmaps. Its process-wide pixmap table, keyed by
// image address or by any key a painter chooses, is also the shared cache of
// the interface painters; it has no lock (GUI thread only) and nothing evicts
// its entries.
class ImageDownloader : public QObject
{
    Q_OBJECT

public:
    explicit ImageDownloader(QObject *parent = nullptr);

    // Copies the pixmap stored under key into pixmap and returns true. An
    // absent key returns false and leaves pixmap alone; an entry holding a
    // null pixmap counts as absent and is removed.
    static bool findPixmap(const QString &key, QPixmap &pixmap);
    // Stores pixmap under key, replacing an entry of the same key.
    static void insertPixmap(const QString &key, const QPixmap &pixmap);
};
