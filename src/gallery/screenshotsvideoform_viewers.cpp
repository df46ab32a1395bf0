// Opening a tile in a full-screen viewer, stepping through the neighbours
// there, and dragging a tile out of the window.
#include "screenshotsvideoform.h"

#include "cachethumbnails.h"
#include "core/globals.h"
#include "displayimage.h"
#include "displayvideo.h"
#include "entities/imagedownloader.h"
#include "entities/jpgexif.h"
#include "eventslistenerdrag.h"
#include "gallerybuttons.h"
#include "platform/media/mediaplayer.h"
#include "viewerarrows.h"

#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>

#include <memory>

namespace {

// Copies source into the already created target; a failure leaves no
// partial file behind.
bool copyBytes(const QString &source, const QString &target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        out.remove();
        return false;
    }
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            out.remove();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.remove();
        return false;
    }
    return true;
}

} // namespace

const GalleryItems::Item *ScreenshotsVideoForm::itemOf(const ImageButtonBig *tile) const
{
    const int index = tile->index();
    if (index < 0 || index >= m_items.size())
        return nullptr;
    const GalleryItems::Item &item = m_items[index];
    // A tile shows a recording only when the scan found it.
    if (item.recording != (tile->type() == 1))
        return nullptr;
    return &item;
}

void ScreenshotsVideoForm::decodeScreenshot(const QString &id,
                                            std::function<void(const QPixmap &)> done)
{
    // A full screenshot takes a while to decode: not on the GUI thread.
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, done = std::move(done)] {
        const QImage image = watcher->result();
        watcher->deleteLater();
        done(QPixmap::fromImage(image));
    });
    watcher->setFuture(
        QtConcurrent::run([id] { return CacheThumbnails::loadScreenshotImage(id); }));
}

void ScreenshotsVideoForm::openItem(ImageButtonBig *tile)
{
    const GalleryItems::Item *item = itemOf(tile);
    if (!item)
        return;
    if (item->recording) {
        openRecording(item->path);
        return;
    }
    // The last click wins while earlier pictures still decode.
    const int serial = ++m_openSerial;
    const QString id = item->id;
    decodeScreenshot(id, [this, serial, id](const QPixmap &picture) {
        if (serial == m_openSerial)
            showImageViewer(picture, id);
    });
}

void ScreenshotsVideoForm::showImageViewer(const QPixmap &picture, const QString &id)
{
    if (picture.isNull()) {
        qWarning() << "gallery: the picture of screenshot" << id << "is not downloaded yet";
        return;
    }
    m_stepTarget.clear();
    auto *viewer = new DisplayImage(picture, id, this);
    if (!m_ids.isEmpty()) {
        auto *arrows = new ViewerArrows(viewer, true);
        // The ids run against the grid: right is the next tile, left the previous.
        connect(arrows, &ViewerArrows::rightClicked, this,
                [this, viewer] { stepImage(viewer, -1); });
        connect(arrows, &ViewerArrows::leftClicked, this, [this, viewer] { stepImage(viewer, 1); });
        connect(viewer, &FullScreenDisplayBase::editMode, arrows,
                [arrows](bool editing) { arrows->setVisible(!editing); });
    }
    viewer->show();
}

void ScreenshotsVideoForm::stepImage(DisplayImage *viewer, int offset)
{
    // Steps taken while a picture decodes go on from the one on its way.
    const QString from = m_stepTarget.isEmpty() ? viewer->imageId() : m_stepTarget;
    const QString id = ViewerArrows::neighbour(m_ids, from, offset);
    if (id.isEmpty())
        return;
    m_stepTarget = id;
    const int serial = ++m_stepSerial;
    QPointer<DisplayImage> guarded(viewer);
    decodeScreenshot(id, [this, serial, id, guarded](const QPixmap &picture) {
        if (serial != m_stepSerial)
            return;
        m_stepTarget.clear();
        if (guarded && !picture.isNull())
            guarded->setImage(picture, id);
    });
}

void ScreenshotsVideoForm::openRecording(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    MediaPlayer *player = m_playerSource ? m_playerSource() : nullptr;
    if (!player)
        return;
    player->setFile(path);
    auto *viewer = new DisplayVideo(player, -1, QDateTime(), nullptr, false, true);
    connect(viewer, &DisplayVideo::aboutToClose, player, [player] {
        player->setRenderer(nullptr);
        player->stop();
    });
    if (m_videos.size() > 1) {
        auto *arrows = new ViewerArrows(viewer, false);
        QPointer<ScreenshotsVideoForm> self(this);
        QPointer<MediaPlayer> guarded(player);
        const auto step = [self, viewer, guarded](int offset) {
            if (!self || !guarded)
                return;
            const QString next = ViewerArrows::neighbour(self->m_videos, guarded->file(), offset);
            if (!next.isEmpty())
                viewer->openFile(next);
        };
        // In date order: right is the older recording, left the newer.
        connect(arrows, &ViewerArrows::rightClicked, viewer, [step] { step(-1); });
        connect(arrows, &ViewerArrows::leftClicked, viewer, [step] { step(1); });
    }
    viewer->show();
}

// Dragging out.

void ScreenshotsVideoForm::dragItem(ImageButtonBig *tile)
{
    const GalleryItems::Item *item = itemOf(tile);
    if (!item)
        return;
    if (item->recording) {
        const QUrl url = QUrl::fromLocalFile(item->path);
        if (!QFileInfo(item->path).isFile() || !url.isValid())
            return;
        runDrag(url, tile);
        return;
    }
    const QString cached = CacheThumbnails::thumbPath(item->id);
    if (cached.isEmpty())
        return;
    QFile source(cached);
    if (!source.open(QIODevice::ReadOnly)) {
        qWarning() << "gallery: the cached picture of screenshot" << item->id << "cannot be read";
        return;
    }
    source.close();
    JpgExif record;
    const bool dated
        = ImageDownloader::lookupUrlRecord(item->id, record) && record.dateTime.isValid();
    // The id is a positive decimal and the date has no separator: the name stays in its folder.
    const QString name = dated ? QStringLiteral("tavo-screen-")
            + record.dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"))
                               : item->id;
    // A private folder (0700) of its own, so nobody can plant or read the copy.
    auto folder
        = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tavo-drag-XXXXXX"));
    if (!folder->isValid()) {
        qWarning() << "gallery: no private folder for a dragged screenshot:"
                   << folder->errorString();
        return;
    }
    const QString target = folder->filePath(name + QStringLiteral(".jpg"));
    QFile copy(target);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qWarning() << "gallery: the dragged copy" << target
                   << "cannot be created:" << copy.errorString();
        return;
    }
    copy.close();
    // The bytes are copied off this thread; the drop comes long after.
    QFuture<bool> copying = QtConcurrent::run(copyBytes, cached, target);
    QPointer<ScreenshotsVideoForm> self(this);
    runDrag(QUrl::fromLocalFile(target), tile, [self, folder, copying, target]() mutable {
        if (!self)
            return;
        QTimer::singleShot(
            DragCopyLifeMs, Qt::PreciseTimer, self, [folder, copying, target]() mutable {
                copying.waitForFinished();
                if (!copying.result())
                    qWarning() << "gallery: the dragged copy" << target << "could not be written";
                folder->remove();
            });
    });
}

void ScreenshotsVideoForm::runDrag(const QUrl &url, ImageButtonBig *tile,
                                   std::function<void()> afterDrag)
{
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setUrls({url});
    drag->setMimeData(mime);
    drag->setPixmap(tile->grab());
    new EventsListenerDrag(drag, this);
    if (afterDrag)
        connect(drag, &QObject::destroyed, this, [afterDrag] { afterDrag(); });
    QPointer<QDrag> guard(drag);
    m_dragRunner(drag);
    if (guard)
        guard->deleteLater();
}

// The window takes the enter of its own drags so that it is told when one
// leaves it; nothing is dropped inside.
void ScreenshotsVideoForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ScreenshotsVideoForm::dragMoveEvent(QDragMoveEvent *event)
{
    event->ignore();
}
