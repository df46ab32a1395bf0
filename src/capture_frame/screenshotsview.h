#pragma once

#include "entities/jpgexif.h"

#include <QDateTime>
#include <QListWidget>
#include <QPixmap>

class GetDrawImageAPI;

// The strip of recent screenshots in the capture window: a thumbnail for
// each entry of the recent-screenshot cache, index for index, and a last
// tile that opens the gallery. A click on a thumbnail asks the window to
// reopen it (clickedIdx), the tile to open the gallery (cancel), and a
// thumbnail's close mark removes the screenshot, also from the service
// when it is stored there.
class ScreenshotsView : public QListWidget
{
    Q_OBJECT

public:
    explicit ScreenshotsView(QWidget *parent = nullptr);

    // Refills the strip from the first page of the user's gallery.
    void load();
    // Refills it from the local cache.
    void fillFromCache();

public slots:
    void createItems(int i);

signals:
    void clickedIdx(int idx);
    void cancel();

private:
    void addGalleryTile(int at);
    void fillFromReply(GetDrawImageAPI *api);
    void storePicture(int index, const QString &id, const QDateTime &created, QPixmap picture,
                      JpgExif record, bool downloaded);
    void deleteShot(int index);
    void fitWidth();
};
