#include "capture_frame/drawer/coloredrectangle.h"

#include "capture_frame/drawer/annotationgeometry.h"
#include "widgets/uimetrics.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

ColoredRectangle::ColoredRectangle(const QRect &rect, const QColor &color, int width)
    : m_rect(rect)
    , m_color(color)
    , m_width(width)
{ }

void ColoredRectangle::paint(QPainter *painter)
{
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setPen(QPen(m_color, m_width, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    painter->setBrush(Qt::transparent);
    painter->drawRect(m_rect.normalized());
    if (showsFrame())
        paintSelectionFrame(painter, m_rect.normalized().adjusted(-px15, -px15, px15, px15));
    painter->restore();
}

bool ColoredRectangle::contains(const QPoint &point) const
{
    const QPoint corners[]
        = {m_rect.topLeft(), m_rect.topRight(), m_rect.bottomRight(), m_rect.bottomLeft()};
    for (int i = 0; i < 4; ++i)
        if (pointToSegmentDistance(point, corners[i], corners[(i + 1) % 4]) < px15)
            return true;
    return false;
}

void ColoredRectangle::moveBy(int dx, int dy)
{
    m_rect.translate(dx, dy);
    emit changed();
}

void ColoredRectangle::setEndPoint(const QPoint &point)
{
    m_rect.setBottomRight(point);
    emit changed();
}

void ColoredRectangle::setEndPointConstrained(const QPoint &point)
{
    m_rect.setBottomRight(point);
    // Signed extents; zero counts as pointing left or up.
    const int h = point.y() + 1 - m_rect.top();
    const int w = point.x() + 1 - m_rect.left();
    const int side = std::max(std::abs(w), std::abs(h));
    m_rect.setBottom(m_rect.top() + side * sign(h) - 1);
    m_rect.setRight(m_rect.left() + side * sign(w) - 1);
    emit changed();
}

bool ColoredRectangle::isEmpty() const
{
    return m_rect.topLeft() == m_rect.bottomRight();
}

QRect ColoredRectangle::boundingRect() const
{
    return atLeastOnePixel(m_rect);
}
