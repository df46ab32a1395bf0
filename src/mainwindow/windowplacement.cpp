#include "windowplacement.h"

namespace WindowPlacement {
namespace {

int screenAt(const QPoint &point, const QList<QRect> &screens)
{
    for (int i = 0; i < screens.size(); ++i) {
        if (screens.at(i).contains(point))
            return i;
    }
    return -1;
}

} // namespace

int screenIndexForRect(const QRect &rect, const QList<QRect> &screens, int primary)
{
    const QPoint centre((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
    for (const QPoint &point :
         {centre, rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        const int index = screenAt(point, screens);
        if (index >= 0)
            return index;
    }
    return primary;
}

QRect fitRectToArea(const QRect &rect, const QRect &area)
{
    QRect fitted = rect;
    if (fitted.top() < area.top())
        fitted.moveTop(area.top());
    if (fitted.left() < area.left())
        fitted.moveLeft(area.left());
    if (fitted.bottom() > area.bottom())
        fitted.moveBottom(area.bottom());
    if (fitted.right() > area.right())
        fitted.moveRight(area.right());
    return fitted.intersected(area);
}

QRect defaultRect(const QRect &given, const QSize &size, const QRect &primaryArea)
{
    if (!given.isNull())
        return QRect(given.topLeft(), size);
    const int left = (primaryArea.left() + primaryArea.right()) / 2 - (size.width() - 1) / 2;
    const int top = (primaryArea.top() + primaryArea.bottom()) / 2 - (size.height() - 1) / 2;
    return QRect(QPoint(left, top), size);
}

QRect centredOn(const QRect &screen, const QSize &size)
{
    const QPoint topLeft(screen.x() + screen.width() / 2 - size.width() / 2,
                         screen.y() + screen.height() / 2 - size.height() / 2);
    return QRect(topLeft, size);
}

} // namespace WindowPlacement
