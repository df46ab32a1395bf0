#include "applicationscreens.h"

#include "core/screenhelpers.h"

#include <QCursor>

QRect ApplicationScreens::primaryGeometry() const
{
    return screenGeometry(primaryScreen());
}

QSizeF ApplicationScreens::primaryPhysicalSize() const
{
    return screenPhysicalSize(primaryScreen());
}

QRect ApplicationScreens::geometryAt(const QPoint &global) const
{
    return screenGeometryAt(global);
}

QSizeF ApplicationScreens::physicalSizeAt(const QPoint &global) const
{
    return screenPhysicalSizeAt(global);
}

QPoint ApplicationScreens::cursorPos() const
{
    return QCursor::pos();
}
