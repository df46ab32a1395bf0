#include "screenshotsvideoform.h"

#include "api/deleteimageapi.h"
#include "api/enqueueapirequest.h"
#include "api/getdrawimageapi.h"
#include "api/serviceconstants.h"
#include "cachethumbnails.h"
#include "core/desktopopener.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "entities/company.h"
#include "gallerybuttons.h"
#include "galleryrowdelegate.h"
#include "gallerytilegrid.h"
#include "tracking/keymouseeventstracker.h"
#include "widgets/categorydialogconfirm.h"
#include "widgets/eventfilters.h"
#include "widgets/uimetrics.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>
#include <QtConcurrent>

#include <utility>

namespace {

// How long one step of a fill may hold the window.
constexpr int FillStepMs = 2;

bool isCtrlText(const QString &text)
{
    return text.compare(QLatin1String("CTRL"), Qt::CaseInsensitive) == 0;
}

} // namespace

ScreenshotsVideoForm::ScreenshotsVideoForm(QWidget *parent, PlayerSource player)
    : QWidget(parent)
    , m_playerSource(std::move(player))
    , m_urlOpener(openInDesktop)
    , m_dragRunner([](QDrag *drag) { return drag->exec(Qt::CopyAction); })
    , m_size(Globals::instance().settings()->screenshotThumbsSize(), roundUpToEven(scaledPx(2)))
{
    m_thumbnails = new CacheThumbnails;
    m_videoThumbs.setCache(m_thumbnails);
    connect(&m_videoThumbs, &GalleryVideoThumbs::stored, this, &ScreenshotsVideoForm::onVideoThumb);
    connect(this, &ScreenshotsVideoForm::updateThumbsCache, m_thumbnails,
            &CacheThumbnails::updateThumbsCache);
    connect(m_thumbnails, &CacheThumbnails::updatedById, this, &ScreenshotsVideoForm::repaintById);
    connect(m_thumbnails, &CacheThumbnails::downloadFailed, this,
            &ScreenshotsVideoForm::repaintById);
    m_busyTimer.setSingleShot(true);
    m_busyTimer.setInterval(500);
    connect(&m_busyTimer, &QTimer::timeout, this, &ScreenshotsVideoForm::unbusy);
    m_resizeTimer.setSingleShot(true);
    m_resizeTimer.setInterval(400);
    connect(&m_resizeTimer, &QTimer::timeout, this, &ScreenshotsVideoForm::updateAfterResize);
    buildLayout();
    // Only to learn when a drag out of the window leaves it.
    setAcceptDrops(true);
    Settings *settings = Globals::instance().settings();
    m_storedGeometry = settings->screenGalleryGeometry();
    if (m_storedGeometry.isValid())
        setGeometry(m_storedGeometry);
    setStyleSheet(
        QStringLiteral(".ScreenshotsVideoForm{background: white; background-color: white;} "));

    const int autoShow = settings->galleryVisibleAfterScreenshot();
    autoShowBox()->setCurrentIndex(autoShow >= 1 && autoShow <= 4 ? autoShow : 1);
    filterBox()->setCurrentIndex(1);
    connect(filterBox(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ScreenshotsVideoForm::onFilterRow);
    connect(autoShowBox(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int row) {
                if (row < 1 || row > 4) {
                    autoShowBox()->setCurrentIndex(1);
                    return;
                }
                Settings *s = Globals::instance().settings();
                s->setGalleryVisibleAfterScreenshot(row);
                s->save();
            });
    setSelectionMode(false);
    connect(this, &ScreenshotsVideoForm::changeSize, this, &ScreenshotsVideoForm::stepTileSize);
    if (KeyMouseEventsTracker *tracker = KeyMouseEventsTracker::instance()) {
        connect(tracker, &KeyMouseEventsTracker::keyPressed, this, [this](const QString &key) {
            if (isCtrlText(key))
                m_size.ctrlDown(false);
        });
        connect(tracker, &KeyMouseEventsTracker::keyReleased, this, [this](const QString &key) {
            if (isCtrlText(key))
                ctrlUp();
        });
    }
    m_grid->setCellSize(m_size.gridSize());
    m_list->setGridSize(m_size.gridSize());
    m_list->setSpacing(0);
    connect(&Globals::instance(), &Globals::screenGalleryUpdate, this,
            &ScreenshotsVideoForm::updateGallery);

    const int h = scaledPx(42);
    setMinimumHeight(m_size.gridSize().height() + m_sideMargins + h + 6);
    m_buttonRowWidth = 5 * scaledPx(135) + 5 * 25 + m_sideMargins;
    setMinimumWidth(m_sideMargins + m_buttonRowWidth);
    m_buttonRow->setMaximumWidth(m_buttonRowWidth);

    m_slotCount = MaxEntries;
    createButton();
    m_slotCount = 0;
}

ScreenshotsVideoForm::~ScreenshotsVideoForm()
{
    // The thumbnailers write into the cache until they are stopped.
    m_videoThumbs.stop();
    delete m_thumbnails;
}

void ScreenshotsVideoForm::buildLayout()
{
    setObjectName(QStringLiteral("ScreenshotsVideoForm"));
    resize(763, 387);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(9, 9, 9, 9);
    column->setSpacing(6);
    m_sideMargins = 2 * column->contentsMargins().left();

    m_listArea = new QWidget(this);
    auto *listLayout = new QVBoxLayout(m_listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    m_list = new QListWidget(m_listArea);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setLineWidth(0);
    m_list->setAutoScroll(false);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(true);
    m_list->setProperty("isWrapping", true);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setItemDelegate(new GalleryRowDelegate(m_list));
    m_list->setStyleSheet(QStringLiteral(
        "background: transparent;  color: transparent;  selection-color: transparent;  "
        "selection-background-color: transparent;  background-color: transparent;  border: 0px "
        "solid transparent;  show-decoration-selected: 0;"));
    listLayout->addWidget(m_list);
    column->addWidget(m_listArea, 0, Qt::AlignLeft);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { m_grid->forgetShownRows(); });
    // With Ctrl held the wheel over the list resizes the tiles instead of
    // scrolling.
    for (QObject *watched : {static_cast<QObject *>(m_list->verticalScrollBar()),
                             static_cast<QObject *>(m_list->viewport())}) {
        watched->installEventFilter(new EventFilter(this, QEvent::Wheel, [this](QEvent *event) {
            if (!m_size.isCtrlHeld())
                return false;
            const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
            if (delta != 0)
                emit changeSize(delta > 0);
            event->accept();
            return true;
        }));
    }

    m_buttonRow = new GalleryButtonRow(this);
    column->addWidget(m_buttonRow, 0, Qt::AlignTop);
    m_grid = std::make_unique<GalleryTileGrid>(m_list, [this] { return makeTile(); });
    connect(closeButton(), &QPushButton::clicked, this, &QWidget::hide);
    connect(browserButton(), &QPushButton::clicked, this, &ScreenshotsVideoForm::openInBrowser);
    connect(deleteButton(), &QPushButton::clicked, this, &ScreenshotsVideoForm::confirmDelete);
    connect(selectButton(), &QPushButton::clicked, this, &ScreenshotsVideoForm::selectAll);
    connect(deselectButton(), &QPushButton::clicked, this, &ScreenshotsVideoForm::deselectAll);
    Company *company = Globals::instance().currentCompany();
    browserButton()->setEnabled(
        browserUrl(Service::webBaseUrl(), company ? company->uid() : QString()).isValid());
}

// Tiles.

QList<ImageButtonBig *> ScreenshotsVideoForm::tiles() const
{
    return m_grid->tiles();
}

int ScreenshotsVideoForm::visibleTileCount() const
{
    int count = 0;
    for (ImageButtonBig *tile : tiles())
        count += tile->isVisibleTo(this) ? 1 : 0;
    return count;
}

void ScreenshotsVideoForm::createButton()
{
    m_grid->createTiles(m_slotCount);
}

ImageButtonBig *ScreenshotsVideoForm::makeTile()
{
    // Made in the list's viewport, where the list puts it: moved there
    // from another parent, the tile and its check mark are styled again.
    auto *tile = new ImageButtonBig(m_list->viewport());
    const QSize size = m_size.tileSize();
    tile->setFixedSize(size);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setFocusPolicy(Qt::NoFocus);
    tile->setScaledContents(true);
    tile->setType(3);
    GalleryTileGrid::placeCheckLabel(tile, size);
    tile->installEventFilter(
        new MouseEventFilter(tile, QEvent::MouseButtonPress, [this, tile](QMouseEvent *event) {
            if (!event || !deleteButton()->isEnabled())
                return false;
            tile->setSelected(!tile->isSelected());
            onTileSelected(tile->isSelected());
            return true;
        }));
    connect(tile, &ImageButtonBig::selected, this, &ScreenshotsVideoForm::onTileSelected);
    connect(tile, &ImageButtonBig::clicked, this, [this, tile] { openItem(tile); });
    connect(tile, &ImageButtonBig::dragAndDrop, this, [this, tile] { dragItem(tile); });
    connect(tile, &ImageButtonBig::hideButton, this,
            [this, tile](bool hidden) { m_grid->setTileHidden(tile, hidden); });
    // Styled now, while it is hidden and in no row.
    tile->ensurePolished();
    return tile;
}

// Selection.

void ScreenshotsVideoForm::setSelectionMode(bool on)
{
    m_buttonRow->setSelectionMode(on);
}

void ScreenshotsVideoForm::onTileSelected(bool selected)
{
    m_selectedCount = qMax(0, m_selectedCount + (selected ? 1 : -1));
    setSelectionMode(m_selectedCount > 0);
}

void ScreenshotsVideoForm::selectAll()
{
    for (ImageButtonBig *tile : tiles()) {
        if (tile->isVisibleTo(this))
            tile->setSelected(true);
    }
    m_selectedCount = visibleTileCount();
    if (m_selectedCount > 0)
        setSelectionMode(true);
}

void ScreenshotsVideoForm::deselectAll()
{
    setSelectionMode(false);
    for (ImageButtonBig *tile : tiles()) {
        if (tile->isVisibleTo(this))
            tile->setSelected(false);
    }
    m_selectedCount = 0;
}

// Deleting.

void ScreenshotsVideoForm::confirmDelete()
{
    if (m_selectedCount == 0)
        return;
    if (m_confirmation) {
        m_confirmation->close();
        return;
    }
    m_confirmation = new CategoryDialogConfirm(
        1, this, GalleryItems::deleteQuestion(m_selectedCount, m_category));
    connect(m_confirmation, &CategoryDialogConfirm::accepted, this,
            &ScreenshotsVideoForm::deleteSelected);
    m_confirmation->show();
}

void ScreenshotsVideoForm::deleteSelected()
{
    QStringList ids;
    const QList<ImageButtonBig *> all = tiles();
    for (int i = 0; i < all.size() && i < m_items.size(); ++i) {
        ImageButtonBig *tile = all[i];
        if (!tile->isVisibleTo(this) || !tile->isSelected())
            continue;
        const GalleryItems::Item &item = m_items[i];
        if (item.recording && tile->type() == 1) {
            // Only paths of the folder scan are removed.
            if (!QFile::remove(item.path))
                qWarning() << "gallery: cannot remove the recording" << item.path;
        } else if (!item.recording && tile->type() == 0 && !tile->id().isEmpty()) {
            ids.append(tile->id());
        }
    }
    if (m_confirmation)
        m_confirmation->deleteLater();
    if (ids.isEmpty()) {
        deselectAll();
        updateFromServer();
        return;
    }
    sendDelete(ids);
}

void ScreenshotsVideoForm::sendDelete(const QStringList &ids)
{
    auto *api = new DeleteImageAPI(this);
    connect(api, &BaseAPI::finished, this, [this, api] {
        api->deleteLater();
        deselectAll();
        updateFromServer();
    });
    connect(api, &BaseAPI::error, this, [api] {
        qWarning() << "gallery: the screenshots could not be deleted";
        api->deleteLater();
    });
    enqueueApiRequest(api, ids);
}

// Open in browser.

QUrl ScreenshotsVideoForm::browserUrl(const QString &webBase, const QString &companyUid)
{
    QUrl url(webBase);
    if (companyUid.isEmpty() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QUrl();
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(companyUid));
    url.setPath(QStringLiteral("/c/%1/screenshots").arg(segment), QUrl::StrictMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

void ScreenshotsVideoForm::openInBrowser()
{
    Company *company = Globals::instance().currentCompany();
    const QUrl url = browserUrl(Service::webBaseUrl(), company ? company->uid() : QString());
    const bool opened = url.isValid() && m_urlOpener(url);
    qDebug().nospace() << "openBrowser " << url.toString() << " isUrlCorrect?"
                       << (url.isValid() ? "true" : "false") << " isOpen? "
                       << (opened ? "true" : "false");
}

// Tile size.

void ScreenshotsVideoForm::ctrlUp()
{
    bool dropRendered = false;
    if (!m_size.ctrlUp(&dropRendered))
        return;
    m_slotCount = 0;
    if (dropRendered)
        CacheThumbnails::clearPixmaps();
    updateFromServer();
}

void ScreenshotsVideoForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        hide();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier)
        m_size.ctrlDown(true);
    QWidget::keyPressEvent(event);
}

void ScreenshotsVideoForm::keyReleaseEvent(QKeyEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        ctrlUp();
    QWidget::keyReleaseEvent(event);
}

void ScreenshotsVideoForm::wheelEvent(QWheelEvent *event)
{
    if (m_size.isCtrlHeld() && event->angleDelta().y() != 0)
        emit changeSize(event->angleDelta().y() > 0);
    QWidget::wheelEvent(event);
}

void ScreenshotsVideoForm::stepTileSize(bool upSize)
{
    if (visibleTileCount() == 0 || !m_size.step(upSize))
        return;
    m_list->setUpdatesEnabled(false);
    Settings *settings = Globals::instance().settings();
    settings->setScreenshotThumbsSize(m_size.side());
    settings->save();
    deselectAll();
    const QSize cell = m_size.gridSize();
    m_list->setGridSize(cell);
    m_list->setSpacing(0);
    m_grid->resizeTiles(m_size.tileSize(), cell);
    setMinimumHeight(m_sideMargins + cell.height() + scaledPx(42) + 6);
    m_list->updateGeometry();
    m_list->setUpdatesEnabled(true);
}

// Window size and slots.

void ScreenshotsVideoForm::resizeEvent(QResizeEvent *event)
{
    m_resizeTimer.start();
    QWidget::resizeEvent(event);
    m_grid->forgetShownRows();
    const int available = width() - m_sideMargins;
    if (qMax(m_buttonRowWidth, available) / m_size.gridSize().width() > 0)
        m_listArea->setFixedWidth(available);
    m_buttonRow->setFixedWidth(qMax(m_listArea->width(), m_buttonRowWidth));
    m_list->doItemsLayout();
}

void ScreenshotsVideoForm::updateAfterResize()
{
    if (m_slotCount > 0)
        recalculateSlots();
    if (m_reloadAfterResize)
        updateFromServer();
}

void ScreenshotsVideoForm::recalculateSlots()
{
    const int available = width() - m_sideMargins;
    const int columns = qMax(m_buttonRowWidth, available) / m_size.gridSize().width();
    const int rows = m_listArea->height() / m_size.gridSize().height();
    const int visible = visibleTileCount();
    if (columns > 0)
        m_listArea->setFixedWidth(available);
    m_buttonRow->setFixedWidth(qMax(m_listArea->width(), m_buttonRowWidth));
    m_list->doItemsLayout();
    if (columns == 0 && rows == 0)
        m_slotCount = 0;
    else
        m_slotCount = qMax(m_slotCount, qMax(columns, 1) * qMax(rows, 1));
    m_reloadAfterResize = visible != m_slotCount;
    if (m_reloadAfterResize)
        deselectAll();
}

// Showing and hiding.

void ScreenshotsVideoForm::showEvent(QShowEvent *event)
{
    m_size.forgetCtrl();
    QRect target = m_storedGeometry;
    if (!target.isValid()) {
        if (QWidget *main = Globals::instance().mainWindow())
            target = main->geometry();
    } else {
        const QRect desktop = usableDesktopGeometry();
        if (!desktop.isNull() && !target.intersects(desktop))
            target.moveTopLeft(
                QPoint((desktop.left() + desktop.right()) / 2 - (target.width() - 1) / 2,
                       (desktop.top() + desktop.bottom()) / 2 - (target.height() - 1) / 2));
    }
    if (target.isValid())
        setGeometry(target);
    QWidget::showEvent(event);
    activateWindow();
    raise();
}

void ScreenshotsVideoForm::hideEvent(QHideEvent *event)
{
    if (geometry().isValid() && geometry() != m_storedGeometry) {
        Settings *settings = Globals::instance().settings();
        settings->setScreenGalleryGeometry(geometry());
        settings->save();
    }
    m_storedGeometry = geometry();
    QWidget::hideEvent(event);
    m_busy = false;
    deselectAll();
    m_size.forgetCtrl();
}

void ScreenshotsVideoForm::hideAndClear()
{
    hide();
    deselectAll();
    m_busy = false;
    // A list still on its way, or a reload after a resize, belongs to the
    // session that ended.
    ++m_loadSerial;
    m_fill.cancel();
    m_resizeTimer.stop();
    m_pendingCategory = -1;
    m_videoThumbs.clearQueue();
    m_items.clear();
    m_grid->clear();
}

// Busy state and refresh requests.

void ScreenshotsVideoForm::unbusy()
{
    m_busy = false;
}

void ScreenshotsVideoForm::blockButtons()
{
    m_busyTimer.start();
    m_busy = true;
}

void ScreenshotsVideoForm::updateGallery(bool image)
{
    if (!isVisible())
        return;
    if (m_category == 3)
        updateMixed();
    else if (image)
        updateImage();
    else
        updateVideo();
}

void ScreenshotsVideoForm::updateImage()
{
    refresh(1, &ScreenshotsVideoForm::updateImage);
}

void ScreenshotsVideoForm::updateVideo()
{
    refresh(2, &ScreenshotsVideoForm::updateVideo);
}

void ScreenshotsVideoForm::updateMixed()
{
    refresh(3, &ScreenshotsVideoForm::updateMixed);
}

void ScreenshotsVideoForm::refresh(int category, void (ScreenshotsVideoForm::*again)())
{
    if (!isVisible() || m_category != category)
        return;
    if (m_busy) {
        QTimer::singleShot(1000, this, again);
        return;
    }
    deselectAll();
    m_list->updateGeometry();
    updateFromServer();
}

int ScreenshotsVideoForm::categoryOfRow(int row) const
{
    return row == 1 ? 3 : row == 2 ? 1 : 2;
}

void ScreenshotsVideoForm::onFilterRow(int row)
{
    if (row < 1 || row > 4) {
        filterBox()->setCurrentIndex(1);
        return;
    }
    if (m_busy) {
        m_pendingCategory = row;
        deQueueChangeCategory();
        return;
    }
    m_pendingCategory = -1;
    deselectAll();
    m_category = categoryOfRow(row);
    updateFromServer();
}

void ScreenshotsVideoForm::deQueueChangeCategory()
{
    if (m_busy) {
        QTimer::singleShot(100, this, &ScreenshotsVideoForm::deQueueChangeCategory);
        return;
    }
    if (m_pendingCategory == -1)
        return;
    const int row = m_pendingCategory;
    m_pendingCategory = -1;
    if (!isVisible())
        return;
    deselectAll();
    m_category = categoryOfRow(row);
    updateFromServer();
}

// Loads.

void ScreenshotsVideoForm::updateFromServer()
{
    if (m_slotCount < 1)
        recalculateSlots();
    if (m_slotCount == 0)
        return;
    createButton();
    m_busy = true;
    const int serial = ++m_loadSerial;
    const int view = m_category;
    const QString folder = Globals::instance().settings()->recordingDir();
    if (view == 2) {
        // The folder is listed off the interface thread.
        auto *watcher = new QFutureWatcher<QMap<QDateTime, QString>>(this);
        connect(watcher, &QFutureWatcher<QMap<QDateTime, QString>>::finished, this,
                [this, watcher, serial] {
                    watcher->deleteLater();
                    if (serial != m_loadSerial)
                        return;
                    fill(GalleryItems::merge({}, watcher->result()), 2);
                });
        watcher->setFuture(QtConcurrent::run(GalleryItems::scanLocalVideos, folder));
        return;
    }
    auto *api = new GetDrawImageAPI(this);
    api->setSmallPage(true);
    api->setPerPage(MaxEntries);
    connect(api, &BaseAPI::finished, this, [this, api, view, serial] {
        api->deleteLater();
        if (serial == m_loadSerial)
            onList(api, view);
    });
    connect(api, &BaseAPI::error, this, [this, api] {
        qWarning() << "gallery: the screenshot list could not be loaded; the grid stays";
        api->deleteLater();
        blockButtons();
    });
    enqueueApiRequest(api, MaxEntries);
}

void ScreenshotsVideoForm::onList(GetDrawImageAPI *api, int view)
{
    blockButtons();
    QList<DrawImg> entries = GalleryItems::usableEntries(api->drawImages());
    if (entries.size() > MaxEntries)
        entries = entries.mid(0, MaxEntries);
    if (view == 1) {
        QList<GalleryItems::Item> items;
        for (const DrawImg &entry : qAsConst(entries))
            items.append({false, entry.id, entry.url, QString(), entry.created});
        fill(items, 1);
        return;
    }
    const QString folder = Globals::instance().settings()->recordingDir();
    const int serial = m_loadSerial;
    auto *watcher = new QFutureWatcher<QList<GalleryItems::Item>>(this);
    connect(watcher, &QFutureWatcher<QList<GalleryItems::Item>>::finished, this,
            [this, watcher, serial] {
                watcher->deleteLater();
                if (serial == m_loadSerial)
                    fill(watcher->result(), 3);
            });
    watcher->setFuture(QtConcurrent::run([entries, folder] {
        return GalleryItems::merge(entries, GalleryItems::scanLocalVideos(folder));
    }));
}

void ScreenshotsVideoForm::fill(const QList<GalleryItems::Item> &items, int view)
{
    blockButtons();
    m_items = items;
    QStringList ids;
    QStringList videos;
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it)
        (it->recording ? videos : ids).append(it->recording ? it->path : it->id);
    if (view != 2)
        m_ids = ids;
    if (view != 1)
        m_videos = videos;
    m_slotCount = m_items.size();
    m_videoThumbs.clearQueue();
    m_grid->hideSpareTiles();
    fillSteps(0, view, m_fill.begin());
}

void ScreenshotsVideoForm::fillSteps(int first, int view, int serial)
{
    // Making and filling hundreds of tiles at once held the window for a
    // few hundred milliseconds; the top of the grid comes first.
    if (!m_fill.isCurrent(serial))
        return;
    QElapsedTimer clock;
    clock.start();
    const QString token = Globals::instance().options()->accessToken();
    const int count = m_items.size();
    // All rows at once (one layout), the tiles one by one: the first step
    // fills the tiles on screen, however long that takes, so that the first
    // screen is whole at its first paint; the later ones fill for a share of
    // a frame each.
    m_grid->addRows(count);
    const int quota = first == 0 ? tilesToScreenEnd() : 0;
    int next = first;
    const auto more = [&] {
        return quota > 0 ? next < quota : next == first || !clock.hasExpired(FillStepMs);
    };
    while (next < count && more()) {
        if (next >= m_grid->placedCount()) {
            // The tiles for the rows past the last one are made apart, over
            // as many turns as that takes, and put in their rows at the
            // start of a turn of their own: the list lays all its rows out
            // again, and repaints them, after each turn in which it took a
            // tile.
            if (next > first)
                break;
            const int needed = count - m_grid->placedCount();
            if (!m_grid->hasSpareTiles(needed)) {
                m_grid->makeSpareTiles(needed, clock, FillStepMs);
                break;
            }
            m_grid->placeSpareTiles();
        }
        if (ImageButtonBig *tile = m_grid->tileAt(next))
            fillTile(tile, next, view, token);
        ++next;
    }
    if (next < count) {
        m_fill.next([this, next, view, serial] { fillSteps(next, view, serial); });
        return;
    }
    // Hiding the rest and starting the thumbnails take a turn of their own
    // after a step that filled tiles.
    if (next > first)
        m_fill.next([this, view] { finishFill(view); });
    else
        finishFill(view);
}

int ScreenshotsVideoForm::tilesToScreenEnd() const
{
    const QSize cell = m_size.gridSize();
    const QRect area = m_list->viewport()->contentsRect();
    const int columns = qMax(1, area.width() / qMax(1, cell.width()));
    // The rows that show at least a part, and one more.
    const int rows = area.height() / qMax(1, cell.height()) + 2;
    const QModelIndex top = m_list->indexAt(area.topLeft());
    return (top.isValid() ? top.row() : 0) + columns * rows;
}

void ScreenshotsVideoForm::finishFill(int view)
{
    m_grid->resetFrom(m_items.size());
    if (view == 3 && m_videoThumbs.running() == 0)
        startNextVideoThumb();
    if (m_thumbnails)
        QMetaObject::invokeMethod(m_thumbnails, &CacheThumbnails::start, Qt::QueuedConnection);
    emit loaded();
}

void ScreenshotsVideoForm::fillTile(ImageButtonBig *tile, int index, int view, const QString &token)
{
    const GalleryItems::Item &item = m_items[index];
    tile->setIndex(index);
    if (item.recording) {
        tile->setType(1);
        tile->setPath(item.path);
        tile->markShown();
        // Beside the screenshots the recordings get their frames one
        // after the other.
        if (!CacheThumbnails::contains(item.path)) {
            if (view == 3)
                m_videoThumbs.enqueue(item.path, index);
            else
                requestVideoThumb(item.path, index);
        }
    } else {
        const QString address = CacheThumbnails::withToken(item.url, token);
        tile->setType(0);
        tile->setPath(address);
        tile->clearHover();
        tile->setId(item.id);
        tile->markShown();
        if (m_thumbnails && !m_thumbnails->isCachedOrQueued(item.id, address))
            m_thumbnails->requestDownload(item.id, address, item.created);
    }
    m_grid->setTileHidden(tile, false);
}

// Thumbnails of recordings.

void ScreenshotsVideoForm::requestVideoThumb(const QString &path, int index)
{
    m_videoThumbs.request(path, index);
}

void ScreenshotsVideoForm::onVideoThumb(const QString &path, int index)
{
    ImageButtonBig *tile = m_grid->tileAt(index);
    if (tile && tile->type() == 1 && tile->path() == path && tile->index() == index)
        tile->markShown();
}

void ScreenshotsVideoForm::startNextVideoThumb()
{
    m_videoThumbs.startNext();
}

void ScreenshotsVideoForm::repaintById(const QString &id)
{
    m_grid->repaintById(id);
}
