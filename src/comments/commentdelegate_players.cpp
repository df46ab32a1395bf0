// The player widgets over voice-message and video rows: made on the first
// paint of their row, kept per row key, placed on every paint; and the
// video rows' frames around them.

#include "commentdelegate.h"
#include "commentdelegate_p.h"

#include "comments/commentaudiolabel.h"
#include "comments/commentrowgeometry.h"
#include "comments/commentsview.h"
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

namespace Geometry = CommentRowGeometry;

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
