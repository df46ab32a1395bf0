// The picture rows of the comment list: the picture framed and rounded on
// its backdrop with its caption band, rendered once into the row's pixmap.

#include "commentdelegate.h"
#include "commentdelegate_p.h"

#include "comments/commentrowgeometry.h"
#include "comments/commentrowsview.h"
#include "core/globals.h"
#include "entities/commentfile.h"
#include "entities/imagedownloader.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextDocument>

namespace Geometry = CommentRowGeometry;

namespace {

const QColor backdropColor(0xee, 0xee, 0xee);

int mediaCorners(const CommentItem &item)
{
    return item.hasCaption ? 3 : 15;
}

QPixmap framedPicture(const QPixmap &source, const QSize &size, int corners)
{
    return PixmapUtils::avatarPixmap(source, size, size, scaledPx(3), corners, 1.0, Qt::black);
}

} // namespace

void drawCommentCaption(QPainter *painter, const QString &html, const QRect &box, const QFont &font,
                        qreal dpr)
{
    const auto document = Geometry::rowTextDocument(html, box.width(), font);
    QPixmap text(qRound(box.width() * dpr), qRound(box.height() * dpr));
    text.setDevicePixelRatio(dpr);
    text.fill(Qt::transparent);
    QPainter textPainter(&text);
    textPainter.setFont(font);
    textPainter.setBrush(painter->brush());
    textPainter.setRenderHints(painter->renderHints());
    document->drawContents(&textPainter);
    textPainter.end();
    painter->drawPixmap(box.topLeft(), text);
}

void CommentItemCacheDelegate::paintImageRow(QPainter *painter, const RowPaint &p) const
{
    const CommentItem &item = p.item;
    const QRect &content = p.content;
    const std::optional<QSize> fitted = Geometry::fitAttachmentSize(content.width(), item.file);
    if (!fitted) {
        // No attachment: the row keeps its piece of the sheet.
        paintCached(painter, p);
        return;
    }
    const QSize size = *fitted;
    const int corners = mediaCorners(item);
    CommentFile *file = item.file;
    if (picturesAwaited.contains(p.row) && !file->thumbnail().isNull()) {
        // The picture came after the row was rendered without it.
        rowPixmaps.remove(p.row);
        picturesAwaited.remove(p.row);
    }
    if (hasUsableRowPixmap(p)) {
        paintCached(painter, p);
    } else {
        QPixmap thumb = file->thumbnail();
        if (thumb.isNull()) {
            ImageDownloader *downloader = Globals::instance().imageDownloader();
            if (!downloader->isDownloading(file->mediumUrl())) {
                const QPointer<CommentFile> guarded(file);
                const QPointer<QWidget> viewport(p.view ? p.view->viewport() : nullptr);
                const QPixmap at = downloader->loadPixmap(
                    file->mediumUrl(), [guarded, viewport, size, corners](const QPixmap &picture) {
                        // Stored on the file; the row's next paint frames it,
                        // asked for here so that the picture shows at once.
                        if (!guarded || picture.isNull())
                            return;
                        guarded->setThumbnail(framedPicture(picture, size, corners));
                        if (viewport)
                            viewport->update();
                    });
                if (at.isNull()) {
                    // Nothing to frame yet: the sheet alone, kept until the
                    // picture is there, so that waiting rows paint from the
                    // pixmap like the others.
                    picturesAwaited.insert(p.row);
                    paintCached(painter, p, [](QPainter *) { return true; });
                    return;
                }
                thumb = framedPicture(at, size, corners);
                file->setThumbnail(thumb);
            }
        }
        const QPixmap framed = framedPicture(thumb, size, corners);
        if (framed.isNull())
            picturesAwaited.insert(p.row);
        paintCached(painter, p, [&](QPainter *rowPainter) {
            const QRect captionBox = paintImageBody(rowPainter, p, framed);
            return !item.hasCaption || !captionBox.isEmpty();
        });
    }
    if (item.hasCaption && p.selectionActive) {
        const int thumbHeight = file->thumbnail().height();
        paintSelection(
            painter, p,
            QRect(QPoint(content.left() + scaledPx(20),
                         content.top() + (thumbHeight - 1) + scaledPx(10)),
                  QPoint(content.right() - scaledPx(10), content.bottom() - scaledPx(15))));
    }
}

// Frame, backdrop, picture, caption band and border on the row's pixmap;
// answers the caption's text box (empty without caption).
QRect CommentItemCacheDelegate::paintImageBody(QPainter *painter, const RowPaint &p,
                                               const QPixmap &framed) const
{
    const QRect &content = p.content;
    const int m1 = scaledPx(1);
    const QRect frame(QPoint(content.left() + m1, content.top() + m1),
                      QPoint(content.right() - m1, content.bottom() - scaledPx(15) - m1));
    QPainterPath path;
    const qreal radius = scaledPx(1) + scaledPx(3);
    path.addRoundedRect(QRectF(frame), radius, radius);
    painter->save();
    painter->setClipping(true);
    painter->setClipPath(path, Qt::ReplaceClip);
    const int pictureBottom = content.top() + framed.height() - 1;
    painter->fillRect(QRect(content.topLeft(), QPoint(content.right(), pictureBottom)),
                      backdropColor);
    const int left = (content.left() + content.right()) / 2 - (framed.width() - 1) / 2;
    painter->drawPixmap(QPoint(left, content.top()), framed);
    QRect captionBox;
    if (p.item.hasCaption) {
        painter->fillRect(QRect(QPoint(content.left(), pictureBottom),
                                QPoint(content.right(), content.bottom() - scaledPx(15))),
                          commentCaptionBandColor);
        captionBox = QRect(QPoint(content.left() + scaledPx(20), pictureBottom + scaledPx(10)),
                           QPoint(content.right() - scaledPx(10), content.bottom() - scaledPx(15)));
        if (captionBox.width() > 0 && captionBox.height() > 0)
            drawCommentCaption(painter, p.item.html, captionBox, p.font, p.dpr);
        else
            captionBox = QRect();
    }
    painter->setPen(
        QPen(QBrush(commentFrameColor), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->setClipping(false);
    painter->restore();
    return captionBox;
}
