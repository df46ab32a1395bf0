#include "commentrowplayers.h"

#include "comments/commentaudiolabel.h"
#include "comments/commentrowgeometry.h"
#include "comments/commentrowpaint.h"
#include "comments/commentrowpixmaps.h"
#include "comments/commentrowsview.h"
#include "comments/commentvideolabel.h"
#include "core/globals.h"
#include "entities/comment.h"
#include "entities/commentfile.h"
#include "entities/imagedownloader.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QPointer>
#include <QScrollBar>

#include <limits>

namespace Geometry = CommentRowGeometry;

namespace {

// The first row whose rectangle in the view reaches down to y or below.
int firstRowReaching(const QAbstractItemView &view, int rowCount, int y)
{
    int low = 0;
    int high = rowCount;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (view.visualRect(view.model()->index(middle, 0)).bottom() < y)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace

QString videoDurationText(int milliseconds)
{
    return QStringLiteral("%1:%2")
        .arg(milliseconds / 60000, 2, 10, QLatin1Char('0'))
        .arg((milliseconds / 1000) % 60, 2, 10, QLatin1Char('0'));
}

int videoPlayIconSide(const QSize &media)
{
    return qMin(qMin(media.height() / 2, media.width() / 2), scaledPx(100));
}

CommentRowPlayers::CommentRowPlayers(QHash<QString, QWidget *> &players,
                                     const CommentRowPixmaps &pixmaps, ViewOf view)
    : m_players(players)
    , m_pixmaps(pixmaps)
    , m_view(std::move(view))
{
    m_prepareTimer.setSingleShot(true);
    m_prepareTimer.setInterval(0);
    connect(&m_prepareTimer, &QTimer::timeout, this, &CommentRowPlayers::prepare);
}

void CommentRowPlayers::prepareSoon() const
{
    if (!m_prepareTimer.isActive())
        m_prepareTimer.start();
}

void CommentRowPlayers::resetVideos() const
{
    for (QWidget *player : qAsConst(m_players)) {
        if (auto *video = qobject_cast<CommentVideoLabel *>(player))
            emit video->resetOnUpdate();
    }
}

void CommentRowPlayers::deleteAll()
{
    for (QWidget *player : qAsConst(m_players))
        delete player;
    m_players = {};
    m_prepared = {};
}

void CommentRowPlayers::placeAudio(const CommentRowPaint &p) const
{
    auto *label = qobject_cast<CommentAudioLabel *>(m_players.value(p.item.rowKey));
    if (!label) {
        qInfo("lazy-creating audio player");
        label = new CommentAudioLabel(p.view->viewport());
        label->setPlayerFactory(m_factory);
        label->setAttachment(p.item.file);
        label->show();
        // Starting one voice message pauses every other.
        connect(label, &CommentAudioLabel::startedPlaying, this,
                [this, started = QPointer<CommentAudioLabel>(label)](qlonglong dataId) {
                    for (QWidget *player : qAsConst(m_players)) {
                        auto *other = qobject_cast<CommentAudioLabel *>(player);
                        if (other && other != started)
                            other->onOtherStartedPlaying(dataId);
                    }
                });
        m_players.insert(p.item.rowKey, label);
    }
    label->setGeometry(QRect(p.content.topLeft(), label->sizeHint()));
}

void CommentRowPlayers::placeVideo(const CommentRowPaint &p, const QRect &media) const
{
    const int m1 = scaledPx(1);
    auto *label = qobject_cast<CommentVideoLabel *>(m_players.value(p.item.rowKey));
    if (!label) {
        qInfo("lazy-creating video player");
        // The row is rendered again around its new player.
        m_pixmaps.remove(p.row);
        const CommentFile *file = p.item.file;
        const Comment *comment = p.item.comment;
        const int corners = p.item.hasCaption ? 3 : 15;
        label = new CommentVideoLabel(file->fileUrl(), comment ? qint64(comment->idUser()) : -1,
                                      comment ? comment->dtaCreate() : QDateTime(),
                                      p.view->viewport());
        label->setMaskTable(m_videoMasks);
        label->setPlayerFactory(m_factory);
        label->setRoundedCorners(corners);
        const QSize size = media.size();
        const qreal dpr = p.dpr;
        const auto showPicture
            = [size, corners, dpr](CommentVideoLabel *video, const QPixmap &source) {
                  video->setMinimumSize(size);
                  video->setMaximumSize(size);
                  video->setImage(PixmapUtils::avatarPixmap(
                      source, size, size, scaledPx(1) + scaledPx(3), corners, dpr, Qt::black));
              };
        ImageDownloader *downloader = Globals::instance().imageDownloader();
        if (!file->thumbnail().isNull()) {
            showPicture(label, file->thumbnail());
        } else if (downloader->isDownloading(file->mediumUrl())) {
            showPicture(label, QPixmap());
        } else {
            const QPointer<CommentVideoLabel> guarded(label);
            const QPixmap at = downloader->loadPixmap(
                file->mediumUrl(), [guarded, showPicture](const QPixmap &picture) {
                    // A picture after the players were deleted is dropped.
                    if (guarded)
                        showPicture(guarded, picture);
                });
            if (!at.isNull())
                showPicture(label, at);
        }
        label->setDurationText(videoDurationText(file->duration()));
        label->setFileName(file->fileName());
        label->setPlayIconSize(videoPlayIconSide(size));
        label->show();
        m_players.insert(p.item.rowKey, label);
    }
    label->setGeometry(media.translated(m1, m1));
}

bool CommentRowPlayers::needsPlayer(const CommentItem &item, int contentWidth) const
{
    if (!item.file)
        return false;
    QWidget *player = m_players.value(item.rowKey);
    if (item.type == CommentItem::Audio)
        return !qobject_cast<CommentAudioLabel *>(player);
    return item.type == CommentItem::Video && !qobject_cast<CommentVideoLabel *>(player)
        && Geometry::fitAttachmentSize(contentWidth, item.file);
}

CommentRowPaint CommentRowPlayers::nearestWithoutPlayer(CommentRowsView *view, int *missing) const
{
    const QAbstractItemModel *model = view->model();
    const int height = view->viewport()->height();
    const int rowCount = model->rowCount();
    CommentRowPaint nearest;
    nearest.view = view;
    nearest.rowCount = rowCount;
    nearest.dpr = view->viewport()->devicePixelRatioF();
    int nearestDistance = std::numeric_limits<int>::max();
    *missing = 0;
    // The rows from a screen above the viewport to a screen below it.
    for (int row = firstRowReaching(*view, rowCount, -height); row < rowCount; ++row) {
        const QModelIndex index = model->index(row, 0);
        const QRect rect = view->visualRect(index);
        if (rect.top() >= 2 * height)
            break;
        const CommentItem item = index.data(Qt::UserRole).value<CommentItem>();
        if (item.type != CommentItem::Audio && item.type != CommentItem::Video)
            continue;
        const int depth = item.comment ? item.comment->depth() : 1;
        const QRect content = Geometry::contentRect(rect, depth, row, rowCount);
        if (!needsPlayer(item, content.width()))
            continue;
        ++*missing;
        const int distance = qMax(0, qMax(-rect.bottom(), rect.top() - height));
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest.item = item;
            nearest.row = row;
            nearest.content = content;
        }
    }
    return nearest;
}

void CommentRowPlayers::prepare() const
{
    CommentRowsView *view = m_view();
    if (!view || !view->model() || !view->isVisible() || !view->updatesEnabled())
        return;
    const QSize viewport = view->viewport()->size();
    const int rowCount = view->model()->rowCount();
    const int value = view->verticalScrollBar()->value();
    // After a walk that found every player made, the rows that come into
    // view within a screen of scrolling have theirs: walk again after half
    // a screen.
    if (m_prepared.viewport == viewport && m_prepared.rowCount == rowCount
        && qAbs(value - m_prepared.scrollValue) < viewport.height() / 2)
        return;
    int missing = 0;
    const CommentRowPaint nearest = nearestWithoutPlayer(view, &missing);
    if (missing == 0) {
        m_prepared = {value, viewport, rowCount};
        return;
    }
    if (nearest.item.type == CommentItem::Audio) {
        placeAudio(nearest);
    } else {
        const QSize fitted
            = *Geometry::fitAttachmentSize(nearest.content.width(), nearest.item.file);
        placeVideo(nearest, Geometry::videoMediaRect(fitted, nearest.content));
    }
    if (missing > 1)
        m_prepareTimer.start();
}
