#include "commentrowoverlay.h"

#include "comments/baseeditor.h"
#include "comments/commentrowgeometry.h"
#include "comments/commentrowpaint.h"
#include "comments/commentrowsview.h"
#include "core/globals.h"
#include "entities/comment.h"
#include "widgets/uimetrics.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace Geometry = CommentRowGeometry;

namespace {

const QColor replyBarColor(0x69, 0xa2, 0xef);
const QColor replyButtonColor(0xec, 0xec, 0xec);
const QColor replyButtonHoverColor(0xe0, 0xe0, 0xe0);
const QColor starDiscColor(0xe9, 0xe9, 0xe9);
constexpr ushort replyGlyph = 0xe848;
constexpr ushort starEmptyGlyph = 0xe814;

QFont glyphFont(const QFont &base, int pixelSize)
{
    QFont font = base;
    font.setFamily(QStringLiteral("Fontello"));
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

CommentRowOverlay::CommentRowOverlay(CommentRowHover hover)
    : m_hover(hover)
{ }

void CommentRowOverlay::paintDepthGuides(QPainter *painter, const CommentRowPaint &p) const
{
    if (p.isLastRow || !p.item.comment)
        return;
    painter->save();
    painter->setPen(
        QPen(QBrush(Qt::lightGray), scaledPx(1), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int i = 1; i < p.item.comment->depth(); ++i) {
        const qreal x = p.content.left() - (scaledPx(25) * i + 0.5);
        painter->drawLine(QPointF(x, p.content.top()), QPointF(x, p.content.bottom()));
    }
    painter->restore();
}

void CommentRowOverlay::paintHoverControls(QPainter *painter, const CommentRowPaint &p) const
{
    if (p.view->wheelScrolling() || m_hover.hoveredIndex.row() != p.row || isPassive(p.item)
        || !isOtherUsers(p.item.comment))
        return;
    const QRect &content = p.content;
    const QFontMetrics &metrics = p.option->fontMetrics;
    painter->save();

    const int barWidth = scaledPx(2);
    painter->setPen(
        QPen(QBrush(replyBarColor), barWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int hb = metrics.height() + scaledPx(10);
    const qreal x = content.left() - (scaledPx(25) / 2 + scaledPx(8) + (barWidth % 2 ? 0.5 : 0));
    const int y1 = content.bottom() - content.top() < hb ? content.bottom() - hb : content.top();
    painter->drawLine(QPointF(x, y1), QPointF(x, content.bottom()));

    const QRect reply = Geometry::replyZone(content, metrics);
    painter->setPen(Qt::transparent);
    painter->setBrush(m_hover.replyHovered ? replyButtonHoverColor : replyButtonColor);
    painter->drawRoundedRect(reply, scaledPx(3), scaledPx(3));
    painter->setPen(Qt::black);
    painter->setFont(glyphFont(p.font, scaledPx(20)));
    painter->drawText(reply, Qt::AlignHCenter | Qt::AlignVCenter, QString(QChar(replyGlyph)));

    if (auto *editor = qobject_cast<BaseEditor *>(Globals::instance().commentEditor())) {
        if (!editor->isReplyMode())
            editor->setReplyRow(p.row);
    }

    const QRect star = Geometry::starZone(p.band, content, metrics);
    painter->setFont(glyphFont(p.font, scaledPx(15)));
    const auto disc = [&] {
        painter->setPen(Qt::transparent);
        painter->setBrush(starDiscColor);
        painter->drawEllipse(star);
        painter->setPen(commentStarColor);
    };
    if (!p.starred) {
        if (m_hover.starHovered)
            disc();
        else
            painter->setPen(Qt::gray);
        painter->drawText(star, Qt::AlignHCenter | Qt::AlignVCenter,
                          QString(QChar(starEmptyGlyph)));
    } else if (m_hover.starHovered) {
        disc();
        painter->drawText(star, Qt::AlignHCenter | Qt::AlignVCenter,
                          QString(QChar(commentStarGlyph)));
    }
    painter->restore();
}

void CommentRowOverlay::placeHostedWidgets(QPainter *painter, const CommentRowPaint &p) const
{
    const CommentRowsView *view = p.view;
    if (p.isTopRow && p.item.type == CommentItem::TopRow) {
        if (QWidget *bar = Globals::instance().commentsControlBar())
            view->placeOverViewport(bar, p.band.top() + scaledPx(10));
    }
    auto *editor = qobject_cast<BaseEditor *>(Globals::instance().commentEditor());
    if (!editor)
        return;
    if (p.isBeforeLast && !editor->typingText().isEmpty()) {
        painter->save();
        QFont font = p.font;
        font.setPixelSize(scaledPx(12));
        font.setItalic(true);
        painter->setFont(font);
        painter->setPen(Qt::darkGray);
        painter->drawText(QPoint(p.band.left() + scaledPx(50), p.band.bottom() - scaledPx(2)),
                          editor->typingText());
        painter->restore();
    }
    if (!editor->isReplyMode() || editor->isAtBottom()) {
        if (p.isLastRow && p.item.type == CommentItem::EditorRow)
            view->placeOverViewport(editor, p.band.top() + scaledPx(10));
        return;
    }
    // Replying inline: directly under the comment answered.
    const QAbstractItemModel *model = p.view->model();
    const QRect answered = p.view->visualRect(model->index(editor->replyRow(), 0));
    if (answered.isValid())
        view->placeOverViewport(editor, answered.bottom());
}
