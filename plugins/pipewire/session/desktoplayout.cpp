#include "desktoplayout.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
bool haveGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}
} // namespace

int DesktopLayout::screenCount()
{
    return haveGuiApplication() ? QGuiApplication::screens().size() : 0;
}

QRect DesktopLayout::virtualGeometry()
{
    QRect desktop;
    if (!haveGuiApplication())
        return desktop;
    const auto screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        if (screen->availableGeometry().isValid())
            desktop = desktop.united(screen->geometry());
    }
    return desktop;
}
