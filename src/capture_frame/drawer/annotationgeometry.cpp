#include "capture_frame/drawer/annotationgeometry.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRightAngle = 1.5707963267948966;
constexpr double kEighthTurn = 0.7853981633974483;

double angleAt(double near, double far, double length)
{
    const double cosine = (near * near + length * length - far * far) / (2 * near * length);
    return std::acos(std::clamp(cosine, -1.0, 1.0));
}

} // namespace

double pointToSegmentDistance(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double da = std::hypot(p.x() - a.x(), p.y() - a.y());
    const double db = std::hypot(p.x() - b.x(), p.y() - b.y());
    const double length = std::hypot(a.x() - b.x(), a.y() - b.y());
    if (da == 0 || db == 0)
        return 0;
    if (length == 0)
        return da;
    const double atA = angleAt(da, db, length);
    const double atB = angleAt(db, da, length);
    if (atA > kRightAngle || atB > kRightAngle)
        return std::min(da, db);
    return da * std::sin(atA);
}

QRect atLeastOnePixel(const QRect &rect)
{
    QRect r = rect.normalized();
    if (r.width() == 0)
        r.setRight(r.left());
    if (r.height() == 0)
        r.setBottom(r.top());
    return r;
}

QPoint snapToEighthTurn(const QPoint &fixed, const QPoint &free)
{
    const double dx = free.x() - fixed.x();
    const double dy = free.y() - fixed.y();
    const double length = std::hypot(dx, dy);
    const int k = qRound(std::atan2(dx, -dy) / kEighthTurn);
    const double theta = k * kEighthTurn;
    return QPoint(fixed.x() + int(std::trunc(length * std::sin(theta))),
                  fixed.y() + int(std::trunc(-length * std::cos(theta))));
}

int shiftMoveAxis(const QRect &start, const QRect &now, const QPoint &travel, int axis)
{
    const int w = std::max(1, start.width());
    const int h = std::max(1, start.height());
    const int kx = (start.left() - now.left()) / w;
    const int n = kx != 0 ? std::abs(kx) : std::abs((start.top() - now.top()) / h);
    if (!now.intersects(start.adjusted(-n * w, -n * h, n * w, n * h)))
        return axis;
    return std::abs(travel.x()) > std::abs(travel.y()) ? 1 : 2;
}
