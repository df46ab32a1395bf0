#include "elidedlabel2.h"

#include <QPainter>
#include <QTextLayout>

ElidedLabel2::ElidedLabel2(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{ }

void ElidedLabel2::paintEvent(QPaintEvent *event)
{
    if (!m_elideEnabled || !pixmap().isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event);
    const bool elided = paintElided();
    if (elided != m_lastElided) {
        m_lastElided = elided;
        emit textElided(elided);
    }
}

bool ElidedLabel2::paintElided()
{
    QPainter painter(this);
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineSpacing = metrics.lineSpacing();
    const QMargins margins = contentsMargins();
    int y = margins.top();

    // Lines start at the left margin, so they may only be as wide as the
    // room inside the margins: wider, the ellipsis would be cut off.
    const int room = qMax(0, width() - margins.left() - margins.right());
    const QString content = text();
    QTextLayout layout(content, painter.font());
    layout.beginLayout();
    bool elided = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(room);
        if (height() < y + 2 * lineSpacing) {
            // The line after this one would not fit: this is the last one.
            const QString rest = content.mid(line.textStart());
            painter.drawText(QPoint(margins.left(), y + metrics.ascent()),
                             metrics.elidedText(rest, Qt::ElideRight, room));
            elided = layout.createLine().isValid();
            break;
        }
        line.draw(&painter, QPointF(margins.left(), y));
        y += lineSpacing;
    }
    layout.endLayout();
    return elided;
}
