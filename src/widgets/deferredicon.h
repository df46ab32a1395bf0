#pragma once

#include <QIcon>

#include <functional>
#include <memory>

// An icon whose picture is made the first time it is asked for (painted,
// sized or turned into a pixmap), then kept: a window that builds menus it
// may never open draws none of their pictures, nor loads their fonts, until
// one opens. The icon then behaves as QIcon(make()) would. Copies share the
// picture.
QIcon deferredIcon(std::function<QPixmap()> make);
