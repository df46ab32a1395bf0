#include "commentrowsheet.h"

#include "comments/commenteditor.h"
#include "comments/commentrowpaint.h"
#include "core/globals.h"
#include "widgets/alphablur.h"
#include "widgets/uimetrics.h"

#include <QPainterPath>
#include <QStyleOptionViewItem>

namespace {

const QColor unreadBandColor(0xe1, 0xed, 0xfd);
const QColor starredBandColor(0xfa, 0xfa, 0xd2);
const QColor editorLineColor(0xde, 0xde, 0xde);
const QColor shadowColor(0, 0, 0, 60);

} // namespace

void CommentRowSheet::paint(QPainter *target, const CommentRowPaint &p) const
{
    target->save();
    target->setPen(Qt::white);
    target->setBrush(Qt::white);
    const QRect &b = p.band;
    const qreal radius = scaledPx(1) + scaledPx(3);
    const int m10 = scaledPx(10);

    QPainterPath shape;
    bool cap = false;
    bool editorAtBottom = false;
    if (p.isLastRow) {
        // The cap closes around the editor's writing frame when the editor
        // sits in this row.
        const auto *editor = qobject_cast<CommentEditor *>(Globals::instance().commentEditor());
        int extent = 0;
        editorAtBottom = editor && editor->isAtBottom();
        if (editorAtBottom)
            extent = editor->heightWithoutControls()
                - (baseFontPixelSize == 17 ? scaledPx(2) : scaledPx(4));
        const qreal y0 = b.top() + extent - 1;
        shape.setFillRule(Qt::WindingFill);
        shape.moveTo(b.left(), b.top());
        shape.lineTo(b.left(), y0 + radius);
        shape.quadTo(b.left(), y0 + 2 * radius, b.left() + radius, y0 + 2 * radius);
        shape.lineTo(b.right() - radius, y0 + 2 * radius);
        shape.quadTo(b.right(), y0 + 2 * radius, b.right(), y0 + radius);
        shape.lineTo(b.right(), b.top());
        shape.translate(0.5, -0.5);
        cap = true;
    } else if (p.isFirstRow) {
        // Down to where the next row's piece starts, so that the shadow runs
        // on across the row edge without a step (the pixmap clips the rest).
        const qreal bottom = b.bottom() + m10;
        shape.moveTo(b.left(), bottom);
        shape.lineTo(b.left(), b.top() + radius);
        shape.quadTo(b.left(), b.top(), b.left() + radius, b.top());
        shape.lineTo(b.right() - radius, b.top());
        shape.quadTo(b.right(), b.top(), b.right(), b.top() + radius);
        shape.lineTo(b.right(), bottom);
        shape.translate(0.5, m10 + 0.5);
        cap = true;
    } else if (!p.isTopRow) {
        shape.addRect(QRect(QPoint(b.left(), b.top() - m10), QPoint(b.right(), b.bottom() + m10)));
    }

    if (!shape.isEmpty()) {
        if (!cap && qFuzzyCompare(p.dpr, 1.0)) {
            // Every line of a middle row's sheet is the same: one line,
            // made once per width, is stretched down the row.
            target->drawImage(p.pixmapRect,
                              middleLine(target->renderHints(), p.pixmapRect, p.band));
        } else {
            paintShape(target, shape, p.pixmapRect, p.band, cap, editorAtBottom, p.dpr);
        }
    }

    const int type = p.item.type;
    if (!p.isFirstRow && p.unread && type != CommentItem::EditorRow && type != CommentItem::TopRow)
        target->fillRect(b, unreadBandColor);
    if (p.starred) {
        target->fillRect(b, starredBandColor);
        QFont glyphFont = p.font;
        glyphFont.setFamily(QStringLiteral("Fontello"));
        glyphFont.setPixelSize(scaledPx(15));
        target->setFont(glyphFont);
        target->setPen(commentStarColor);
        const int side = qMin(p.content.height(), p.option->fontMetrics.height() + scaledPx(4));
        target->drawText(QRect(b.left() + m10, b.bottom() - side, side, side),
                         Qt::AlignHCenter | Qt::AlignVCenter, QString(QChar(commentStarGlyph)));
    }
    target->restore();
}

// The sheet of one row piece: the blurred shadow of its shape, then the
// shape in white.
void CommentRowSheet::paintShape(QPainter *target, const QPainterPath &shape, const QRect &area,
                                 const QRect &b, bool cap, bool editorAtBottom, qreal dpr) const
{
    const int m10 = scaledPx(10);
    const QSize device(qRound(area.width() * dpr), qRound(area.height() * dpr));
    // A middle row's rectangle covers every line of its image alike, and
    // the blur repeats the last line down the target: one line of it
    // makes the whole shadow.
    const QSize shapeSize = cap ? device + QSize(m10, m10) : QSize(device.width() + m10, 1);
    QImage shapeImage(shapeSize, QImage::Format_ARGB32_Premultiplied);
    shapeImage.setDevicePixelRatio(dpr);
    shapeImage.fill(0);
    {
        QPainter shapePainter(&shapeImage);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        shapePainter.translate(-area.topLeft());
        shapePainter.setBrush(Qt::white);
        if (cap) {
            shapePainter.setPen(target->pen());
            shapePainter.setCompositionMode(QPainter::CompositionMode_Source);
            shapePainter.drawPath(shape);
        } else {
            shapePainter.fillPath(shape, Qt::white);
        }
        if (editorAtBottom) {
            shapePainter.setPen(
                QPen(QBrush(editorLineColor), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            const qreal y = b.top() + m10 - 0.5;
            shapePainter.drawLine(QPointF(b.left() + scaledPx(40) + 0.5, y),
                                  QPointF(b.right() - scaledPx(40) + 0.5, y));
        }
    }
    QImage shadow(device, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(dpr);
    shadow.fill(0);
    blurAlpha(shapeImage, shadow, qRound(scaledPx(9) * dpr));
    {
        QPainter shadowPainter(&shadow);
        shadowPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shadowPainter.fillRect(QRectF(QPointF(0, 0), QSizeF(device) / dpr), shadowColor);
    }
    target->drawImage(area.topLeft(), shadow);
    if (cap)
        target->drawImage(area.topLeft(), shapeImage);
    else
        target->fillPath(shape, Qt::white);
}

QImage CommentRowSheet::middleLine(QPainter::RenderHints hints, const QRect &area,
                                   const QRect &band) const
{
    const int m10 = scaledPx(10);
    const int radius = scaledPx(9);
    const quint64 key = quint64(area.width()) | quint64(band.left() - area.left()) << 16
        | quint64(band.width()) << 32 | quint64(m10) << 48 | quint64(radius) << 56;
    auto found = m_middleLines.constFind(key);
    if (found != m_middleLines.constEnd())
        return *found;
    const QRect lineArea(0, 0, area.width(), 1);
    const QRect lineBand(band.left() - area.left(), 0, band.width(), 1);
    QPainterPath shape;
    shape.addRect(QRect(QPoint(lineBand.left(), lineBand.top() - m10),
                        QPoint(lineBand.right(), lineBand.bottom() + m10)));
    QImage line(lineArea.size(), QImage::Format_ARGB32_Premultiplied);
    line.fill(0);
    QPainter painter(&line);
    painter.setRenderHints(hints);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::white);
    paintShape(&painter, shape, lineArea, lineBand, false, false, 1.0);
    painter.end();
    return *m_middleLines.insert(key, line);
}
