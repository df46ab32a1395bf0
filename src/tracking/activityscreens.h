#pragma once

#include <QPoint>
#include <QRect>
#include <QSizeF>

// What the activity counters ask of the screens: geometries, physical sizes
// and the cursor. The default answers from the application's screens; tests
// give fixed screens.
class ActivityScreens
{
public:
    virtual ~ActivityScreens() = default;

    // Geometry of the primary screen; a null rectangle without one.
    virtual QRect primaryGeometry() const = 0;
    // Physical size in millimetres of the primary screen; empty without one.
    virtual QSizeF primaryPhysicalSize() const = 0;
    // Geometry of the screen holding a global point; null when none does.
    virtual QRect geometryAt(const QPoint &global) const = 0;
    // Physical size of the screen holding a global point; empty when none does.
    virtual QSizeF physicalSizeAt(const QPoint &global) const = 0;
    virtual QPoint cursorPos() const = 0;
};
