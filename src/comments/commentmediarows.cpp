#include "commentmediarows.h"

#include "comments/commentrowgeometry.h"
#include "comments/commentrowpaint.h"
#include "comments/commentrowpixmaps.h"
#include "comments/commentrowplayers.h"
#include "comments/commentrowselection.h"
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

// A media row's caption text drawn through a transparent pixmap at the
// painter's ratio.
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

// Paints inside a media frame: clipped to its rounded shape, then the
// frame's border drawn over what was painted.
template<typename Inside> void paintInFrame(QPainter *painter, const QRectF &frame, Inside inside)
{
    QPainterPath path;
    const qreal radius = scaledPx(1) + scaledPx(3);
    path.addRoundedRect(frame, radius, radius);
    painter->save();
    painter->setClipping(true);
    painter->setClipPath(path, Qt::ReplaceClip);
    inside();
    painter->setPen(
        QPen(QBrush(commentFrameColor), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->setClipping(false);
    painter->restore();
}

} // namespace

CommentMediaRows::CommentMediaRows(const CommentRowPixmaps &pixmaps,
                                   const CommentRowPlayers &players,
                                   const CommentRowSelection &selection)
    : m_pixmaps(pixmaps)
    , m_players(players)
    , m_selection(selection)
{ }

void CommentMediaRows::paintImageRow(QPainter *painter, const CommentRowPaint &p) const
{
    const CommentItem &item = p.item;
    const QRect &content = p.content;
    const std::optional<QSize> fitted = Geometry::fitAttachmentSize(content.width(), item.file);
    if (!fitted) {
        // No attachment: the row keeps its piece of the sheet.
        m_pixmaps.paint(painter, p);
        return;
    }
    const QSize size = *fitted;
    const int corners = mediaCorners(item);
    CommentFile *file = item.file;
    if (m_picturesAwaited.contains(p.row) && !file->thumbnail().isNull()) {
        // The picture came after the row was rendered without it.
        m_pixmaps.remove(p.row);
        m_picturesAwaited.remove(p.row);
    }
    if (m_pixmaps.hasUsable(p)) {
        m_pixmaps.paint(painter, p);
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
                    m_picturesAwaited.insert(p.row);
                    m_pixmaps.paint(painter, p, [](QPainter *) { return true; });
                    return;
                }
                thumb = framedPicture(at, size, corners);
                file->setThumbnail(thumb);
            }
        }
        const QPixmap framed = framedPicture(thumb, size, corners);
        if (framed.isNull())
            m_picturesAwaited.insert(p.row);
        m_pixmaps.paint(painter, p, [&](QPainter *rowPainter) {
            const QRect captionBox = paintImageBody(rowPainter, p, framed);
            return !item.hasCaption || !captionBox.isEmpty();
        });
    }
    if (item.hasCaption && p.selectionActive) {
        const int thumbHeight = file->thumbnail().height();
        m_selection.paint(
            painter, p,
            QRect(QPoint(content.left() + scaledPx(20),
                         content.top() + (thumbHeight - 1) + scaledPx(10)),
                  QPoint(content.right() - scaledPx(10), content.bottom() - scaledPx(15))));
    }
}

QRect CommentMediaRows::paintImageBody(QPainter *painter, const CommentRowPaint &p,
                                       const QPixmap &framed) const
{
    const QRect &content = p.content;
    const int m1 = scaledPx(1);
    const QRect frame(QPoint(content.left() + m1, content.top() + m1),
                      QPoint(content.right() - m1, content.bottom() - scaledPx(15) - m1));
    QRect captionBox;
    paintInFrame(painter, QRectF(frame), [&] {
        const int pictureBottom = content.top() + framed.height() - 1;
        painter->fillRect(QRect(content.topLeft(), QPoint(content.right(), pictureBottom)),
                          backdropColor);
        const int left = (content.left() + content.right()) / 2 - (framed.width() - 1) / 2;
        painter->drawPixmap(QPoint(left, content.top()), framed);
        if (!p.item.hasCaption)
            return;
        painter->fillRect(QRect(QPoint(content.left(), pictureBottom),
                                QPoint(content.right(), content.bottom() - scaledPx(15))),
                          commentCaptionBandColor);
        captionBox = QRect(QPoint(content.left() + scaledPx(20), pictureBottom + scaledPx(10)),
                           QPoint(content.right() - scaledPx(10), content.bottom() - scaledPx(15)));
        if (captionBox.width() > 0 && captionBox.height() > 0)
            drawCommentCaption(painter, p.item.html, captionBox, p.font, p.dpr);
        else
            captionBox = QRect();
    });
    return captionBox;
}

void CommentMediaRows::paintVideoRow(QPainter *painter, const CommentRowPaint &p) const
{
    const std::optional<QSize> fitted = Geometry::fitAttachmentSize(p.content.width(), p.item.file);
    if (!fitted) {
        m_pixmaps.paint(painter, p);
        return;
    }
    const QRect &content = p.content;
    const QRect media = Geometry::videoMediaRect(*fitted, content);
    m_players.placeVideo(p, media);
    const QRect captionBox(QPoint(media.left() + scaledPx(20), media.bottom() + scaledPx(10)),
                           QPoint(media.right() - scaledPx(10), content.bottom() - scaledPx(15)));
    m_pixmaps.paint(painter, p, [&](QPainter *rowPainter) {
        const int m1 = scaledPx(1);
        const int top = content.top() + m1;
        const int height
            = p.item.hasCaption ? (content.bottom() - scaledPx(15) - m1) - top + 1 : media.height();
        const QRectF frame(media.left() + m1, top, (media.right() - m1) - (media.left() + m1) + 1,
                           height);
        paintInFrame(rowPainter, frame, [&] {
            if (!p.item.hasCaption)
                return;
            rowPainter->fillRect(
                QRect(media.bottomLeft(), QPoint(media.right(), content.bottom() - scaledPx(15))),
                commentCaptionBandColor);
            if (captionBox.width() > 0 && captionBox.height() > 0)
                drawCommentCaption(rowPainter, p.item.html, captionBox, p.font, p.dpr);
        });
        return true;
    });
    if (p.item.hasCaption && p.selectionActive)
        m_selection.paint(painter, p, captionBox);
}
