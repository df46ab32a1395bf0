#include "capture_frame/drawer/arrow.h"

#include "capture_frame/drawer/annotationgeometry.h"
#include "widgets/uimetrics.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCos33 = 0.838670567945424;
constexpr double kSin33 = 0.5446390350150271;

// The head's extent along one axis for the unit vector's component u.
int headPart(double u, int length)
{
    if (u > 1)
        return length;
    if (u > -1)
        return int(std::trunc(u * length));
    return -length;
}

} // namespace

Arrow::Arrow(const QPoint &tip, const QPoint &tail, const QColor &color, int width)
    : m_width(width)
    , m_color(color)
    , m_tip(tip)
    , m_tail(tail)
    , m_origin(tip)
    , m_lastEnd(tip)
{
    updateHead();
}

void Arrow::updateHead()
{
    const double dx = m_tip.x() - m_tail.x();
    const double dy = m_tip.y() - m_tail.y();
    const double len = std::sqrt(dx * dx + dy * dy);
    const int L = 3 * m_width;
    int hx = -L;
    int hy = -L;
    if (len > 0) {
        hx = headPart(dx / len, L);
        hy = headPart(dy / len, L);
    }
    m_barbA = QPoint(int(std::trunc(m_tip.x() - hx * kCos33 + hy * kSin33)),
                     int(std::trunc(m_tip.y() - hy * kCos33 - hx * kSin33)));
    m_barbB = QPoint(int(std::trunc(m_tip.x() - hx * kCos33 - hy * kSin33)),
                     int(std::trunc(m_tip.y() - hy * kCos33 + hx * kSin33)));
}

QPoint Arrow::shaftEnd() const
{
    const QPointF mid = QPointF(m_barbA + m_barbB) * 0.5;
    return QPoint(qRound(mid.x()), qRound(mid.y()));
}

bool Arrow::drawsShaft() const
{
    const QPointF shaft = shaftEnd() - m_tail;
    const QPointF whole = m_tip - m_tail;
    const double shaftLength = std::hypot(shaft.x(), shaft.y());
    const double wholeLength = std::hypot(whole.x(), whole.y());
    if (shaftLength == 0 || wholeLength == 0)
        return false;
    const double dot
        = (shaft.x() * whole.x() + shaft.y() * whole.y()) / (shaftLength * wholeLength);
    return dot > 0.9;
}

void Arrow::paint(QPainter *painter)
{
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setPen(QPen(m_color, m_width));
    const bool empty = isEmpty();
    if (!empty) {
        if (drawsShaft())
            painter->drawLine(m_tail, shaftEnd());
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(m_color, Qt::SolidPattern));
        painter->drawPolygon(QPolygon({m_barbA, m_tip, m_barbB}));
    }
    if (showsFrame()) {
        const int margin = m_width + 1;
        const QRect frame = empty
            ? QRect(m_tip - QPoint(m_width, m_width), m_tip + QPoint(m_width, m_width))
            : boundingRect();
        paintSelectionFrame(painter, frame.adjusted(-margin, -margin, margin, margin));
    }
    painter->restore();
}

bool Arrow::contains(const QPoint &point) const
{
    const double tolerance = 3 * px15;
    if (isEmpty())
        return pointToSegmentDistance(point, m_tip - QPoint(m_width, m_width),
                                      m_tip + QPoint(m_width, m_width))
            < tolerance;
    return pointToSegmentDistance(point, m_tail, m_tip) < tolerance
        || pointToSegmentDistance(point, m_tip, m_barbA) < tolerance
        || pointToSegmentDistance(point, m_tip, m_barbB) < tolerance
        || pointToSegmentDistance(point, m_barbA, m_barbB) < tolerance;
}

void Arrow::moveBy(int dx, int dy)
{
    const QPoint d(dx, dy);
    for (QPoint *p : {&m_tip, &m_tail, &m_barbA, &m_barbB, &m_origin, &m_lastEnd})
        *p += d;
}

void Arrow::setEndPoint(const QPoint &point)
{
    m_lastEnd = point;
    m_emptyFlag = point == m_origin;
    m_tip = point;
    updateHead();
}

void Arrow::setEndPointConstrained(const QPoint &point)
{
    m_tip = snapToEighthTurn(m_tail, point);
    updateHead();
}

bool Arrow::isEmpty() const
{
    return m_emptyFlag || m_tip == m_tail;
}

QRect Arrow::boundingRect() const
{
    const int left = std::min({m_barbA.x(), m_tip.x(), m_barbB.x(), m_tail.x()});
    const int right = std::max({m_barbA.x(), m_tip.x(), m_barbB.x(), m_tail.x()});
    const int top = std::min({m_barbA.y(), m_tip.y(), m_barbB.y(), m_tail.y()});
    const int bottom = std::max({m_barbA.y(), m_tip.y(), m_barbB.y(), m_tail.y()});
    return atLeastOnePixel(QRect(QPoint(left, top), QPoint(right, bottom)));
}

void Arrow::setLineWidth(int width)
{
    m_width = width;
    updateHead();
}
