#pragma once

#include <QHash>
#include <QImage>
#include <QPainter>

class QPainterPath;
class QRect;
struct CommentRowPaint;

// Paints a comment row's piece of the one white sheet that runs down the
// column, with its soft shadow: the rounded top on row 1, the cap around
// the editor on the last row, a straight piece on every row between; then
// the unread and starred band fills and the star of a starred section.
class CommentRowSheet
{
public:
    // Onto target, which paints the row's pixmap.
    void paint(QPainter *target, const CommentRowPaint &p) const;

private:
    void paintShape(QPainter *target, const QPainterPath &shape, const QRect &area,
                    const QRect &band, bool cap, bool editorAtBottom, qreal dpr) const;
    QImage middleLine(QPainter::RenderHints hints, const QRect &area, const QRect &band) const;

    // One line of a middle row's sheet, per width and metrics.
    mutable QHash<quint64, QImage> m_middleLines;
};
