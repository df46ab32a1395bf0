#include "popupplacement.h"

#include "core/screenhelpers.h"

#include <QWidget>

QRect keptWithin(QRect rect, const QRect &area)
{
    if (area.isEmpty())
        return rect;
    if (rect.right() > area.right())
        rect.moveRight(area.right());
    if (rect.left() < area.left())
        rect.moveLeft(area.left());
    if (rect.bottom() > area.bottom())
        rect.moveBottom(area.bottom());
    if (rect.top() < area.top())
        rect.moveTop(area.top());
    return rect;
}

QPoint placeInside(const QWidget *host, const QPoint &anchor, const QSize &size,
                   const QPoint &preferred, const QPoint &fallback)
{
    QRect area = host->rect();
    const QRect screen = screenGeometryAt(anchor);
    if (!screen.isEmpty())
        area &= QRect(host->mapFromGlobal(screen.topLeft()), screen.size());
    if (area.isEmpty())
        return preferred;
    for (const QPoint &point : {preferred, fallback})
        if (area.contains(QRect(point, size)))
            return point;
    return keptWithin(QRect(preferred, size), area).topLeft();
}
