#include "commentrowselection.h"

#include "comments/commentrowgeometry.h"
#include "comments/commentrowpaint.h"
#include "comments/commentrowsview.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace Geometry = CommentRowGeometry;

namespace {

const QColor selectionColor(0xf0, 0xf0, 0xf0);

} // namespace

void CommentRowSelection::paint(QPainter *painter, const CommentRowPaint &p,
                                const QRect &textRect) const
{
    CommentRowsView::TextCollector &collector = p.view->textCollector();
    const int y0 = p.view->verticalScrollBar()->value() + textRect.top();
    const auto document = Geometry::rowTextDocument(p.item.html, textRect.width(), p.font);
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const QPoint start = p.view->selectionStart();
    const QPoint end = p.view->selectionEnd();
    const int a
        = layout->hitTest(QPointF(start.x() - textRect.left(), start.y() - y0), Qt::FuzzyHit);
    const int b = layout->hitTest(QPointF(end.x() - textRect.left(), end.y() - y0), Qt::FuzzyHit);
    QStringList &texts = collector.rowTexts;
    while (texts.size() < p.row + 1)
        texts.append(QString());
    if (a == b) {
        texts[p.row].clear();
        return;
    }

    QTextCharFormat hidden;
    hidden.setBackground(Qt::transparent);
    hidden.setForeground(Qt::transparent);
    hidden.setUnderlineColor(Qt::transparent);
    QTextCursor whole(document.get());
    whole.select(QTextCursor::Document);
    whole.mergeCharFormat(hidden);

    QTextCursor cursor(document.get());
    cursor.setPosition(qMin(a, b));
    if (!cursor.atStart() && p.row > 0) {
        for (int i = 0; i < p.row; ++i)
            texts[i].clear();
    }
    cursor.movePosition(QTextCursor::StartOfWord);
    cursor.setPosition(qMax(a, b), QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    if (!cursor.atEnd()) {
        for (int i = p.row; i < texts.size(); ++i)
            texts[i].clear();
    }
    collector.collected = true;
    texts[p.row] = cursor.selection().toPlainText() + QLatin1Char('\n');

    QTextCharFormat selected = hidden;
    selected.setBackground(selectionColor);
    cursor.mergeCharFormat(selected);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(textRect.topLeft());
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    document->drawContents(painter);
    painter->restore();
}
