#pragma once

#include "api/drawimg.h"
#include "cachethumbnails.h"
#include "gallerybuttonrow.h"
#include "galleryitems.h"
#include "gallerytilesize.h"
#include "galleryvideothumbs.h"
#include "steppedjob.h"
#include "widgets/categorydialogconfirm.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class DisplayImage;
class GalleryTileGrid;
class GetDrawImageAPI;
class ImageButtonBig;
class MediaPlayer;
class QDrag;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The gallery window: the user's screenshots on the service and the local
// recordings as a grid of square tiles, newest first, with a filter, the
// auto-show choice, selection and confirmed deletion, Ctrl+wheel tile
// sizes and "Open in browser". A click opens the full-screen viewer, with
// arrows to the neighbouring items; a tile can be dragged out as a file.
class ScreenshotsVideoForm : public QWidget
{
    Q_OBJECT

public:
    // What the window asks of the desktop; tests replace them.
    using UrlOpener = std::function<bool(const QUrl &url)>;
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }
    using DragRunner = std::function<Qt::DropAction(QDrag *drag)>;
    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }

    static constexpr int MaxEntries = 500;
    static constexpr int MaxThumbnailers = GalleryVideoThumbs::MaxRunning;
    // How long a dragged screenshot's copy outlives the drag.
    static constexpr int DragCopyLifeMs = 2000;

    // Hands out the shared player that opened recordings play in, made on
    // first use; null when there is none.
    using PlayerSource = std::function<MediaPlayer *()>;

    explicit ScreenshotsVideoForm(QWidget *parent = nullptr, PlayerSource player = {});
    ~ScreenshotsVideoForm() override;

    void updateFromServer();
    void hideAndClear();

    int category() const { return m_category; }
    bool isBusy() const { return m_busy; }
    int selectedCount() const { return m_selectedCount; }
    int thumbSize() const { return m_size.side(); }
    int slotCount() const { return m_slotCount; }
    int visibleTileCount() const;
    QList<ImageButtonBig *> tiles() const;
    // The items of the last load, in grid order.
    QList<GalleryItems::Item> items() const { return m_items; }
    // The viewers' previous/next lists of the last load that set them:
    // screenshot ids against the grid's order, recordings oldest first.
    QStringList ids() const { return m_ids; }
    QStringList videos() const { return m_videos; }
    QListWidget *listWidget() const { return m_list; }
    QComboBox *filterBox() const { return m_buttonRow->filterBox(); }
    QComboBox *autoShowBox() const { return m_buttonRow->autoShowBox(); }
    QPushButton *selectButton() const { return m_buttonRow->selectButton(); }
    QPushButton *deselectButton() const { return m_buttonRow->deselectButton(); }
    QPushButton *deleteButton() const { return m_buttonRow->deleteButton(); }
    QPushButton *browserButton() const { return m_buttonRow->browserButton(); }
    QPushButton *closeButton() const { return m_buttonRow->closeButton(); }
    CategoryDialogConfirm *confirmation() const { return m_confirmation; }
    int runningThumbnailers() const { return m_videoThumbs.running(); }
    QStringList queuedThumbnails() const { return m_videoThumbs.queued(); }
    CacheThumbnails *thumbnails() const { return m_thumbnails; }
    // The company screenshots page; invalid without host or company.
    static QUrl browserUrl(const QString &webBase, const QString &companyUid);

signals:
    void changeSize(bool upSize);
    void updateThumbsCache();
    // A load has put its items into the tiles.
    void loaded();

public slots:
    void selectAll();
    void deselectAll();
    void unbusy();
    void blockButtons();
    void updateGallery(bool image);
    void updateImage();
    void updateVideo();
    void updateMixed();
    void deQueueChangeCategory();
    void updateAfterResize();
    void createButton();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;

private:
    void buildLayout();
    void refresh(int category, void (ScreenshotsVideoForm::*again)());
    void recalculateSlots();
    void setSelectionMode(bool on);
    void onTileSelected(bool selected);
    void confirmDelete();
    void deleteSelected();
    void sendDelete(const QStringList &ids);
    void openInBrowser();
    void stepTileSize(bool upSize);
    void ctrlUp();
    void onFilterRow(int row);
    int categoryOfRow(int row) const;
    void onList(GetDrawImageAPI *api, int view);
    void fill(const QList<GalleryItems::Item> &items, int view);
    // Fills the tiles from position first on for a share of one frame, and
    // goes on at the next turn of the event loop until all are filled.
    void fillSteps(int first, int view, int serial);
    void finishFill(int view);
    // How many tiles from the first one reach past the bottom of the list's
    // viewport, as the list lies now.
    int tilesToScreenEnd() const;
    void fillTile(ImageButtonBig *tile, int index, int view, const QString &token);
    // A tile is made in the list's viewport, styled and hidden, for the grid
    // to put in its row.
    ImageButtonBig *makeTile();
    void requestVideoThumb(const QString &path, int index);
    void onVideoThumb(const QString &path, int index);
    void startNextVideoThumb();
    void repaintById(const QString &id);
    const GalleryItems::Item *itemOf(const ImageButtonBig *tile) const;
    void openItem(ImageButtonBig *tile);
    // Decodes the cached screenshot id in the thread pool and hands the
    // picture (null when it does not load) to done on the GUI thread.
    void decodeScreenshot(const QString &id, std::function<void(const QPixmap &)> done);
    void showImageViewer(const QPixmap &picture, const QString &id);
    void stepImage(DisplayImage *viewer, int offset);
    void openRecording(const QString &path);
    void dragItem(ImageButtonBig *tile);
    void runDrag(const QUrl &url, ImageButtonBig *tile, std::function<void()> afterDrag = {});

    int m_category = 3;
    int m_pendingCategory = -1;
    bool m_busy = false;
    QTimer m_busyTimer;
    QTimer m_resizeTimer;
    int m_selectedCount = 0;
    PlayerSource m_playerSource;
    UrlOpener m_urlOpener;
    DragRunner m_dragRunner;
    GalleryTileSize m_size;
    int m_slotCount = 0;
    QRect m_storedGeometry;
    int m_sideMargins = 18;
    int m_buttonRowWidth = 0;
    bool m_reloadAfterResize = false;
    QPointer<CacheThumbnails> m_thumbnails;
    int m_loadSerial = 0;
    SteppedJob m_fill;

    int m_openSerial = 0;
    int m_stepSerial = 0;
    QString m_stepTarget; // the picture a step decodes, empty when none

    QList<GalleryItems::Item> m_items;
    QStringList m_ids;
    QStringList m_videos;
    GalleryVideoThumbs m_videoThumbs;

    QListWidget *m_list = nullptr;
    QWidget *m_listArea = nullptr;
    GalleryButtonRow *m_buttonRow = nullptr;
    std::unique_ptr<GalleryTileGrid> m_grid;
    QPointer<CategoryDialogConfirm> m_confirmation;
};
