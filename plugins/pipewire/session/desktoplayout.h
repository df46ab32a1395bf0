#pragma once

#include <QRect>

// What a screen-cast session needs to know of the application's screens.
class DesktopLayout
{
public:
    // The number of screens of the application; 0 without a GUI application.
    static int screenCount();
    // The union of the geometries of the screens whose available geometry is
    // valid: the desktop in the coordinates of the screens.
    static QRect virtualGeometry();
};
