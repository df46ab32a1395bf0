// The player widgets over voice-message and video rows: made when their row
// comes within a screen of the viewport, or at the latest on its first
// paint, kept per row key, placed on every paint; and the video rows'
// frames around them.

#include "commentdelegate.h"
#include "commentdelegate_p.h"

#include "comments/commentaudiolabel.h"
#include "comments/commentrowgeometry.h"
#include "comments/commentrowsview.h"
#include "comments/commentvideolabel.h"
#include "core/globals.h"
#include "entities/comment.h"
#include "entities/commentfile.h"
#include "entities/imagedownloader.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QPainter>
#include <QPainterPath>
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

int audioRowHeight(const CommentFile *file)
{
    // One label, never shown, measures every voice-message row.
    static CommentAudioLabel *const measure = new CommentAudioLabel;
    measure->setAttachment(file);
    return measure->sizeHint().height();
}

void CommentItemCacheDelegate::placeAudioPlayer(const RowPaint &p) const
{
    auto *label = qobject_cast<CommentAudioLabel *>(players.value(p.item.rowKey));
    if (!label) {
        qInfo("lazy-creating audio player");
        label = new CommentAudioLabel(p.view->viewport());
        label->setPlayerFactory(playerFactory);
        label->setAttachment(p.item.file);
        label->show();
        // Starting one voice message pauses every other.
        connect(label, &CommentAudioLabel::startedPlaying, this,
                [this, started = QPointer<CommentAudioLabel>(label)](qlonglong dataId) {
                    for (QWidget *player : qAsConst(players)) {
                        auto *other = qobject_cast<CommentAudioLabel *>(player);
                        if (other && other != started)
                            other->onOtherStartedPlaying(dataId);
                    }
                });
        players.insert(p.item.rowKey, label);
    }
    label->setGeometry(QRect(p.content.topLeft(), label->sizeHint()));
}

void CommentItemCacheDelegate::placeVideoPlayer(const RowPaint &p, const QRect &media) const
{
    const int m1 = scaledPx(1);
    auto *label = qobject_cast<CommentVideoLabel *>(players.value(p.item.rowKey));
    if (!label) {
        qInfo("lazy-creating video player");
        // The row is rendered again around its new player.
        rowPixmaps.remove(p.row);
        const CommentFile *file = p.item.file;
        const Comment *comment = p.item.comment;
        const int corners = p.item.hasCaption ? 3 : 15;
        label = new CommentVideoLabel(file->fileUrl(), comment ? qint64(comment->idUser()) : -1,
                                      comment ? comment->dtaCreate() : QDateTime(),
                                      p.view->viewport());
        label->setMaskTable(videoMasks);
        label->setPlayerFactory(playerFactory);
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
        players.insert(p.item.rowKey, label);
    }
    label->setGeometry(media.translated(m1, m1));
}

bool CommentItemCacheDelegate::needsPlayer(const CommentItem &item, int contentWidth) const
{
    if (!item.file)
        return false;
    QWidget *player = players.value(item.rowKey);
    if (item.type == CommentItem::Audio)
        return !qobject_cast<CommentAudioLabel *>(player);
    return item.type == CommentItem::Video && !qobject_cast<CommentVideoLabel *>(player)
        && Geometry::fitAttachmentSize(contentWidth, item.file);
}

CommentItemCacheDelegate::RowPaint
CommentItemCacheDelegate::nearestWithoutPlayer(CommentRowsView *view, int *missing) const
{
    const QAbstractItemModel *model = view->model();
    const int height = view->viewport()->height();
    const int rowCount = model->rowCount();
    RowPaint nearest;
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

void CommentItemCacheDelegate::preparePlayers() const
{
    auto *view = qobject_cast<CommentRowsView *>(parent());
    if (!view || !view->model() || !view->isVisible() || !view->updatesEnabled())
        return;
    const QSize viewport = view->viewport()->size();
    const int rowCount = view->model()->rowCount();
    const int value = view->verticalScrollBar()->value();
    // After a walk that found every player made, the rows that come into
    // view within a screen of scrolling have theirs: walk again after half
    // a screen.
    if (prepared.viewport == viewport && prepared.rowCount == rowCount
        && qAbs(value - prepared.scrollValue) < viewport.height() / 2)
        return;
    int missing = 0;
    const RowPaint nearest = nearestWithoutPlayer(view, &missing);
    if (missing == 0) {
        prepared = {value, viewport, rowCount};
        return;
    }
    if (nearest.item.type == CommentItem::Audio) {
        placeAudioPlayer(nearest);
    } else {
        const QSize fitted
            = *Geometry::fitAttachmentSize(nearest.content.width(), nearest.item.file);
        placeVideoPlayer(nearest, Geometry::videoMediaRect(fitted, nearest.content));
    }
    if (missing > 1)
        prepareTimer.start();
}

void CommentItemCacheDelegate::paintVideoRow(QPainter *painter, const RowPaint &p) const
{
    const std::optional<QSize> fitted = Geometry::fitAttachmentSize(p.content.width(), p.item.file);
    if (!fitted) {
        paintCached(painter, p);
        return;
    }
    const QRect &content = p.content;
    const QRect media = Geometry::videoMediaRect(*fitted, content);
    placeVideoPlayer(p, media);
    const QRect captionBox(QPoint(media.left() + scaledPx(20), media.bottom() + scaledPx(10)),
                           QPoint(media.right() - scaledPx(10), content.bottom() - scaledPx(15)));
    paintCached(painter, p, [&](QPainter *rowPainter) {
        const int m1 = scaledPx(1);
        const int top = content.top() + m1;
        const int height
            = p.item.hasCaption ? (content.bottom() - scaledPx(15) - m1) - top + 1 : media.height();
        const qreal radius = scaledPx(1) + scaledPx(3);
        QPainterPath path;
        path.addRoundedRect(
            QRectF(media.left() + m1, top, (media.right() - m1) - (media.left() + m1) + 1, height),
            radius, radius);
        rowPainter->save();
        rowPainter->setClipping(true);
        rowPainter->setClipPath(path, Qt::ReplaceClip);
        if (p.item.hasCaption) {
            rowPainter->fillRect(
                QRect(media.bottomLeft(), QPoint(media.right(), content.bottom() - scaledPx(15))),
                commentCaptionBandColor);
            if (captionBox.width() > 0 && captionBox.height() > 0)
                drawCommentCaption(rowPainter, p.item.html, captionBox, p.font, p.dpr);
        }
        rowPainter->setPen(
            QPen(QBrush(commentFrameColor), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        rowPainter->setBrush(Qt::NoBrush);
        rowPainter->drawPath(path);
        rowPainter->setClipping(false);
        rowPainter->restore();
        return true;
    });
    if (p.item.hasCaption && p.selectionActive)
        paintSelection(painter, p, captionBox);
}
