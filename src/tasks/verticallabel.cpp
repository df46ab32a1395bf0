#include "tasks/verticallabel.h"

#include <QPainter>

VerticalLabel::VerticalLabel(QWidget *parent)
    : QLabel(parent)
{ }

QSize VerticalLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    return m_orientation == Qt::Horizontal ? hint : hint.transposed();
}

QSize VerticalLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    return m_orientation == Qt::Horizontal ? hint : hint.transposed();
}

// A text longer than the label ends in an ellipsis instead of being cut
// off at the label's end.
void VerticalLabel::paintEvent(QPaintEvent *event)
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    const QRect area = horizontal ? contentsRect() : QRect(0, 0, height(), width());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    if (horizontal && (shown == text() || textFormat() != Qt::PlainText)) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (!horizontal) {
        painter.rotate(90);
        painter.translate(0, -width());
    }
    painter.drawText(area, static_cast<int>(alignment()), shown);
}
