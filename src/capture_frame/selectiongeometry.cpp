#include "capture_frame/selectiongeometry.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace SelectionGeometry {

bool isOutsideScreens(const QRect &r, const QRect &virtualDesktop, const QVector<Screen> &screens)
{
    const QPoint origin = virtualDesktop.topLeft();
    const QPoint corners[] = {r.topLeft() + origin, r.topRight() + origin, r.bottomLeft() + origin,
                              r.bottomRight() + origin};
    if (screens.size() <= 1) {
        for (const QPoint &c : corners)
            if (!virtualDesktop.contains(c))
                return true;
        return false;
    }
    int containments = 0;
    for (const Screen &screen : screens) {
        const QRect sized(screen.geometry.topLeft(),
                          QSize(qRound(screen.geometry.width() * screen.devicePixelRatio),
                                qRound(screen.geometry.height() * screen.devicePixelRatio)));
        for (const QPoint &c : corners)
            containments += sized.contains(c);
    }
    return containments != 4;
}

QRect dragRegion(const QPoint &anchor, const QPoint &pointer, bool square)
{
    int dx = std::abs(pointer.x() - anchor.x());
    int dy = std::abs(pointer.y() - anchor.y());
    if (square)
        dx = dy = std::max(dx, dy);
    const QPoint target(pointer.x() > anchor.x() ? anchor.x() + dx : anchor.x() - dx,
                        pointer.y() > anchor.y() ? anchor.y() + dy : anchor.y() - dy);
    return QRect(anchor, target).normalized();
}

QRect resizedSelection(const QRect &atPress, int handle, const QPoint &pressPos,
                       const QPoint &pointer)
{
    const int dx = pressPos.x() - pointer.x();
    const int dy = pressPos.y() - pointer.y();
    QRect r = atPress;
    switch (handle) {
    case 1:
        r.setLeft(r.left() - dx);
        r.setTop(r.top() - dy);
        break;
    case 2:
        r.setRight(r.right() - dx);
        r.setTop(r.top() - dy);
        break;
    case 3:
        r.setLeft(r.left() - dx);
        r.setBottom(r.bottom() - dy);
        break;
    case 4:
        r.setRight(r.right() - dx);
        r.setBottom(r.bottom() - dy);
        break;
    case 5:
        r.setLeft(r.left() - dx);
        break;
    case 6:
        r.setRight(r.right() - dx);
        break;
    case 7:
        r.setTop(r.top() - dy);
        break;
    case 8:
        r.setBottom(r.bottom() - dy);
        break;
    case 9:
        r.translate(-dx, -dy);
        break;
    default:
        break;
    }
    return r.normalized();
}

int edgeHandleAt(const QRect &o, const QPoint &p, int s)
{
    const int h = (s - 1) / 2;
    const auto square = [&](int x, int y) {
        return QRect(x - h, y - h, s, s);
    };
    const QRect areas[] = {
        square(o.left(), o.top()),
        square(o.right(), o.top()),
        square(o.left(), o.bottom()),
        square(o.right(), o.bottom()),
        QRect(QPoint(o.left() - h, o.top() - h + s - 1),
              QPoint(o.left() - h + s - 1, o.bottom() - h - 5)),
        QRect(QPoint(o.right() - h, o.top() - h + s - 1),
              QPoint(o.right() - h + s - 1, o.bottom() - h - 5)),
        QRect(QPoint(o.left() - h + s - 1, o.top() - h),
              QPoint(o.right() - h - 5, o.top() - h + s - 1)),
        QRect(QPoint(o.left() - h + s - 1, o.bottom() - h),
              QPoint(o.right() - h - 5, o.bottom() - h + s - 1)),
    };
    for (int i = 0; i < 8; ++i)
        if (areas[i].contains(p))
            return i + 1;
    return 0;
}

namespace {

// A side's length made even in device pixels: grown, or shrunk when growing
// would pass room (the length up to the bounds' far edge) that it fits in.
// Two steps always reach an even device size for the ratios screens use;
// the bound keeps an odd ratio from looping.
int evenLength(int length, double dpr, int room)
{
    const auto odd = [dpr](int n) {
        return qRound(n * dpr) % 2 != 0;
    };
    int grown = length;
    for (int i = 0; i < 8 && odd(grown); ++i)
        ++grown;
    if (grown <= room || length > room)
        return grown;
    int shrunk = length;
    for (int i = 0; i < 8 && shrunk > 1 && odd(shrunk); ++i)
        --shrunk;
    return odd(shrunk) ? grown : shrunk;
}

} // namespace

QRect makeDivisibleByTwoAfterDpr(const QRect &r, double dpr, const QRect &bounds)
{
    const bool bounded = bounds.isValid();
    QRect result = r;
    result.setHeight(
        evenLength(r.height(), dpr, bounded ? bounds.bottom() - r.top() + 1 : INT_MAX));
    result.setWidth(evenLength(r.width(), dpr, bounded ? bounds.right() - r.left() + 1 : INT_MAX));
    qInfo() << "makeDivisibleByTwoAfterDpr" << r << ", dpr" << dpr << "->" << result;
    return result;
}

QRect toDevicePixels(const QRect &r, double dpr)
{
    return QRect(qRound(r.x() * dpr), qRound(r.y() * dpr), qRound(r.width() * dpr),
                 qRound(r.height() * dpr));
}

} // namespace SelectionGeometry
