#pragma once

#include "capture_frame/drawer/paintedobject.h"

#include <QColor>
#include <QLine>

// A straight line from a fixed start to an end that follows the pointer.
class Line : public PaintedObject
{
public:
    Line(const QPoint &p1, const QPoint &p2, const QColor &color, int width);

    int type() const override { return 4; }
    void paint(QPainter *painter) override;
    bool contains(const QPoint &point) const override;
    void moveBy(int dx, int dy) override;
    void setEndPoint(const QPoint &point) override;
    // The end turned to the nearest 45-degree step around the start.
    void setEndPointConstrained(const QPoint &point) override;
    bool isEmpty() const override;
    QRect boundingRect() const override;

    QLine line() const { return m_line; }

private:
    QLine m_line;
    QColor m_color;
    int m_width;
};
