#include "capture_frame/drawer/line.h"

#include "capture_frame/drawer/annotationgeometry.h"
#include "widgets/uimetrics.h"

#include <QPainter>
#include <QPen>

Line::Line(const QPoint &p1, const QPoint &p2, const QColor &color, int width)
    : m_line(p1, p2)
    , m_color(color)
    , m_width(width)
{ }

void Line::paint(QPainter *painter)
{
    painter->save();
    painter->setPen(QPen(m_color, m_width, Qt::SolidLine, Qt::RoundCap));
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->drawLine(m_line);
    if (showsFrame()) {
        const int margin = px15 + 1;
        paintSelectionFrame(painter,
                            QRect(m_line.p1(), m_line.p2())
                                .normalized()
                                .adjusted(-margin, -margin, margin, margin));
    }
    painter->restore();
}

bool Line::contains(const QPoint &point) const
{
    return pointToSegmentDistance(point, m_line.p1(), m_line.p2()) < px15;
}

void Line::moveBy(int dx, int dy)
{
    m_line.translate(dx, dy);
}

void Line::setEndPoint(const QPoint &point)
{
    m_line.setP2(point);
}

void Line::setEndPointConstrained(const QPoint &point)
{
    m_line.setP2(snapToEighthTurn(m_line.p1(), point));
}

bool Line::isEmpty() const
{
    return m_line.p1() == m_line.p2();
}

QRect Line::boundingRect() const
{
    return atLeastOnePixel(QRect(m_line.p1(), m_line.p2()));
}
