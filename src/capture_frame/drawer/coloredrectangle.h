#pragma once

#include "capture_frame/drawer/paintedobject.h"

#include <QColor>

// An outlined rectangle. The rectangle is kept in drawing order: its
// top-left corner is where drawing started, its bottom-right follows the
// pointer, so it may be upside down until it is normalised.
class ColoredRectangle : public PaintedObject
{
    Q_OBJECT

public:
    ColoredRectangle(const QRect &rect, const QColor &color, int width);

    int type() const override { return 1; }
    void paint(QPainter *painter) override;
    bool contains(const QPoint &point) const override;
    void moveBy(int dx, int dy) override;
    void setEndPoint(const QPoint &point) override;
    // The square on the larger of the two extents, on the pointer's side of
    // the start corner.
    void setEndPointConstrained(const QPoint &point) override;
    bool isEmpty() const override;
    QRect boundingRect() const override;

    QRect rect() const { return m_rect; }
    QColor color() const { return m_color; }
    int width() const { return m_width; }

signals:
    void changed();

protected:
    QRect m_rect;

private:
    QColor m_color;
    int m_width;
};
