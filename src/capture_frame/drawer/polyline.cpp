#include "capture_frame/drawer/polyline.h"

#include "capture_frame/drawer/annotationgeometry.h"
#include "widgets/uimetrics.h"

#include <QPainter>
#include <QPen>

Polyline::Polyline(const QPoint &a, const QPoint &b, const QColor &color, int width)
    : m_color(color)
    , m_width(width)
{
    m_points << a << b;
}

void Polyline::paint(QPainter *painter)
{
    painter->save();
    painter->setPen(QPen(m_color, m_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->drawPolyline(m_points);
    if (showsFrame()) {
        const int margin = px15 + 1;
        paintSelectionFrame(painter, boundingRect().adjusted(-margin, -margin, margin, margin));
    }
    painter->restore();
}

bool Polyline::contains(const QPoint &point) const
{
    for (int i = 1; i < m_points.size(); ++i)
        if (pointToSegmentDistance(point, m_points[i - 1], m_points[i]) < px15)
            return true;
    return false;
}

void Polyline::moveBy(int dx, int dy)
{
    m_points.translate(dx, dy);
}

void Polyline::setEndPoint(const QPoint &point)
{
    m_points.append(point);
}

bool Polyline::isEmpty() const
{
    return m_points.isEmpty();
}

QRect Polyline::boundingRect() const
{
    return atLeastOnePixel(m_points.boundingRect());
}
