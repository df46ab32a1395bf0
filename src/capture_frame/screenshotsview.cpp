#include "capture_frame/screenshotsview.h"

#include "api/baseapi.h"
#include "api/deleteimageapi.h"
#include "api/enqueueapirequest.h"
#include "api/getdrawimageapi.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/imagedownloader.h"
#include "gallery/cachemanager.h"
#include "gallery/cachethumbnails.h"
#include "gallery/gallerybuttons.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QPointer>

namespace {

int thumbSide()
{
    return px100;
}

// Disconnects everything from a request object that goes away, and says
// when there was nothing to disconnect.
void watchDestroyed(QObject *api, const char *nothingLine)
{
    QObject::connect(api, &QObject::destroyed, [nothingLine](QObject *gone) {
        if (!QObject::disconnect(gone, nullptr, nullptr, nullptr))
            qDebug() << nothingLine;
    });
}

} // namespace

ScreenshotsView::ScreenshotsView(QWidget *parent)
    : QListWidget(parent)
{
    setSpacing(px2);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setWrapping(false);
    setFlow(QListView::LeftToRight);
    setItemAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    setStyleSheet(QStringLiteral(
        "background: transparent;  color: transparent;  selection-color: transparent;  "
        "selection-background-color: transparent;  background-color: transparent;  "
        "border: 0px solid transparent;  show-decoration-selected: 0;"));
    connect(&Globals::instance(), &Globals::updateScreenshotsGallery, this,
            &ScreenshotsView::createItems, Qt::DirectConnection);
    connect(model(), &QAbstractItemModel::dataChanged, this, &ScreenshotsView::fitWidth);
    connect(model(), &QAbstractItemModel::rowsInserted, this, &ScreenshotsView::fitWidth);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &ScreenshotsView::fitWidth);
    fillFromCache();
}

void ScreenshotsView::fitWidth()
{
    const int s = thumbSide();
    setFixedSize((px2 + s) * count() + px10, px2 + s);
}

void ScreenshotsView::addGalleryTile(int at)
{
    const int s = thumbSide();
    auto *tile = new GalleryButton(this);
    tile->setObjectName(QStringLiteral("opengalleryButton"));
    tile->setFixedSize(s, s);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setFocusPolicy(Qt::NoFocus);
    tile->setBackgroundColor(Qt::transparent);
    tile->setHoverBackgroundColor(Qt::transparent);
    tile->setRoundedPixmap(QPixmap(QStringLiteral(":/assets/images/openGallery.png")), QSize(s, s),
                           px3, Qt::transparent);
    // The tile of a strip filled from the cache opens the gallery too.
    connect(tile, &ClickableLabel::clicked, this, &ScreenshotsView::cancel);
    setItemWidget(item(at), tile);
}

void ScreenshotsView::fillFromCache()
{
    clear();
    const int n = std::min(Globals::instance().cacheManager()->size(), CacheManager::Capacity);
    if (n == 0)
        return;
    const int s = thumbSide();
    for (int i = 0; i <= n; ++i) {
        auto *entry = new QListWidgetItem(this);
        entry->setSizeHint(QSize(s, s));
    }
    addGalleryTile(n);
    for (int i = 0; i < n; ++i)
        createItems(i);
    fitWidth();
}

void ScreenshotsView::createItems(int i)
{
    QListWidgetItem *entry = item(i);
    if (!entry || i >= count() - 1)
        return;
    const int s = thumbSide();
    auto *button = new ImageButton(this);
    button->setObjectName(QStringLiteral("ImageButton%1").arg(i));
    button->setFixedSize(s, s);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setBackgroundColor(Qt::transparent);
    button->setHoverBackgroundColor(Qt::transparent);
    button->closeLabel()->move(s - px7 - button->closeLabel()->width(), px7);
    connect(button, &ClickableLabel::clicked, this, [this, i] { emit clickedIdx(i); });
    connect(button, &ImageButton::buttonClose, this, [this, i, button] {
        if (button->mode() != 1)
            deleteShot(i);
    });
    setItemWidget(entry, button);
    qDebug() << "screenshots item added:" << i;
    const QPixmap picture = Globals::instance().cacheManager()->pixmap(i);
    if (!picture.isNull())
        button->setRoundedPixmap(picture, QSize(s, s), px3, Qt::black);
}

void ScreenshotsView::load()
{
    auto *api = new GetDrawImageAPI(this);
    connect(api, &BaseAPI::finished, this, [this, api] { fillFromReply(api); });
    connect(api, &BaseAPI::error, api, &QObject::deleteLater);
    connect(api, &BaseAPI::authenticationError, api, &QObject::deleteLater);
    watchDestroyed(api, "obj is not disconnect");
    enqueueApiRequest(api, 5);
}

void ScreenshotsView::fillFromReply(GetDrawImageAPI *api)
{
    const QList<DrawImg> entries = api->drawImages();
    api->deleteLater();
    clear();
    if (entries.isEmpty())
        return;
    const int m = entries.size();
    const int s = thumbSide();
    for (int i = 0; i <= m; ++i) {
        auto *entry = new QListWidgetItem(this);
        entry->setSizeHint(QSize(s, s));
    }
    addGalleryTile(m);
    CacheManager *cache = Globals::instance().cacheManager();
    const QString token = Globals::instance().options()->accessToken();
    for (int i = 0; i < m; ++i) {
        const DrawImg &shot = entries.at(i);
        if (cache->isCached(shot.id, i)) {
            createItems(i);
            continue;
        }
        // The token only ever goes to the service's own https host, in
        // the query, and is never logged.
        const QString url = CacheThumbnails::withToken(shot.url, token);
        QPointer<ScreenshotsView> self(this);
        const auto at = Globals::instance().imageDownloader()->loadImageRecord(
            url,
            [self, i, id = shot.id, created = shot.created](const QPixmap &picture,
                                                            const JpgExif &record) {
                if (self)
                    self->storePicture(i, id, created, picture, record, true);
            });
        if (!at.first.isNull())
            storePicture(i, shot.id, shot.created, at.first, at.second, false);
    }
    fitWidth();
}

void ScreenshotsView::storePicture(int index, const QString &id, const QDateTime &created,
                                   QPixmap picture, JpgExif record, bool downloaded)
{
    if (!record.dateTime.isValid() || record.dateTime.isNull() || record.software.isEmpty())
        record = JpgExif {QStringLiteral("UNKNOWN"), created};
    if (downloaded)
        ImageDownloader::storeUrlRecord(id, record);
    Globals::instance().cacheManager()->addPixmapToIndex(picture, id, index, record);
    if (downloaded)
        emit Globals::instance().updateScreenshotsGallery(index);
    else
        createItems(index);
}

void ScreenshotsView::deleteShot(int index)
{
    CacheManager *cache = Globals::instance().cacheManager();
    const QString id = cache->name(index);
    cache->removeScreenShot(index);
    bool numeric = false;
    id.toLongLong(&numeric);
    if (!numeric)
        return;
    auto *api = new DeleteImageAPI(this);
    connect(api, &BaseAPI::finished, this, [this, api] {
        api->deleteLater();
        load();
    });
    connect(api, &BaseAPI::error, api, &QObject::deleteLater);
    connect(api, &BaseAPI::authenticationError, api, &QObject::deleteLater);
    watchDestroyed(api, "DeleteImageAPI obj not disconnected!");
    enqueueApiRequest(api, QStringList {id});
}
