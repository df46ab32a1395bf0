#pragma once

#include "capture_frame/drawer/paintedobject.h"

#include <QColor>
#include <QPolygon>

// A free-hand line through every point the pointer passed.
class Polyline : public PaintedObject
{
public:
    Polyline(const QPoint &a, const QPoint &b, const QColor &color, int width);

    int type() const override { return 6; }
    void paint(QPainter *painter) override;
    bool contains(const QPoint &point) const override;
    void moveBy(int dx, int dy) override;
    void setEndPoint(const QPoint &point) override;
    bool isEmpty() const override;
    QRect boundingRect() const override;

    QPolygon points() const { return m_points; }

private:
    QPolygon m_points;
    QColor m_color;
    int m_width;
};
