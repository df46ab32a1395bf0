#include "commentrowpaint.h"

#include "comments/commentrowgeometry.h"
#include "comments/commentrowsview.h"
#include "entities/comment.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace Geometry = CommentRowGeometry;

CommentRowPaint CommentRowPaint::of(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index, CommentRowsView *view)
{
    CommentRowPaint p;
    p.view = view;
    p.option = &option;
    p.row = index.row();
    p.rowCount = index.model() ? index.model()->rowCount() : 0;
    p.item = index.data(Qt::UserRole).value<CommentItem>();
    p.isTopRow = p.row == 0;
    p.isFirstRow = p.row == 1;
    p.isLastRow = p.row + 1 == p.rowCount;
    p.isBeforeLast = p.row + 2 == p.rowCount;

    const Comment *comment = p.item.comment;
    if (p.row >= 2) {
        const CommentItem previous
            = index.sibling(p.row - 1, index.column()).data(Qt::UserRole).value<CommentItem>();
        const bool newAuthor
            = !previous.comment || !comment || previous.comment->idUser() != comment->idUser();
        p.newComment = newAuthor || previous.comment != comment;
    }
    p.starred = comment && comment->hasSection(p.item.dataUid);
    p.unread = comment && !comment->isRead();
    p.selectionActive = (view->selecting() || view->hasSelection())
        && view->selectionStart() != view->selectionEnd() && view->selectionFirstRow() <= p.row
        && p.row <= view->selectionLastRow();
    p.dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    p.font = option.font;
    p.rect = option.rect;
    p.band = Geometry::columnBand(option.rect);
    p.pixmapRect = Geometry::pixmapRect(option.rect);
    p.content
        = Geometry::contentRect(option.rect, comment ? comment->depth() : 1, p.row, p.rowCount);
    return p;
}
