#pragma once

#include "capture_frame/drawer/paintedobject.h"

#include <QColor>

// An arrow from a fixed tail to a tip that follows the pointer, with a
// filled head whose barbs lie three widths behind the tip, 33 degrees either
// side of the shaft.
class Arrow : public PaintedObject
{
public:
    Arrow(const QPoint &tip, const QPoint &tail, const QColor &color, int width);

    int type() const override { return 2; }
    void paint(QPainter *painter) override;
    bool contains(const QPoint &point) const override;
    void moveBy(int dx, int dy) override;
    void setEndPoint(const QPoint &point) override;
    // The tip turned to the nearest 45-degree step around the tail.
    void setEndPointConstrained(const QPoint &point) override;
    bool isEmpty() const override;
    QRect boundingRect() const override;
    void setLineWidth(int width) override;

    QPoint tip() const { return m_tip; }
    QPoint tail() const { return m_tail; }
    QPoint barbA() const { return m_barbA; }
    QPoint barbB() const { return m_barbB; }
    QColor color() const { return m_color; }
    int width() const { return m_width; }
    // Whether the shaft is drawn: false while the head is longer than the
    // arrow.
    bool drawsShaft() const;

private:
    void updateHead();
    QPoint shaftEnd() const;

    int m_width;
    QColor m_color;
    QPoint m_tip;
    QPoint m_tail;
    QPoint m_barbA;
    QPoint m_barbB;
    bool m_emptyFlag = true;
    QPoint m_origin;
    QPoint m_lastEnd;
};
