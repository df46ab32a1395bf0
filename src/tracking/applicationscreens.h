#pragma once

#include "tracking/activityscreens.h"

// The application's screens (QGuiApplication) and QCursor.
class ApplicationScreens : public ActivityScreens
{
public:
    QRect primaryGeometry() const override;
    QSizeF primaryPhysicalSize() const override;
    QRect geometryAt(const QPoint &global) const override;
    QSizeF physicalSizeAt(const QPoint &global) const override;
    QPoint cursorPos() const override;
};
