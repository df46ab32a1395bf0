#include "screenhelpers.h"

#include "core/globals.h"

#include <QCursor>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QX11Info>

QScreen *screenAt(const QPoint &globalPos)
{
    return QGuiApplication::screenAt(globalPos);
}

QScreen *primaryScreen()
{
    return QGuiApplication::primaryScreen();
}

QRect screenGeometry(QScreen *screen)
{
    return screen ? screen->geometry() : QRect();
}

QRect screenAvailableGeometry(QScreen *screen)
{
    return screen ? screen->availableGeometry() : QRect();
}

QSizeF screenPhysicalSize(QScreen *screen)
{
    return screen ? screen->physicalSize() : QSizeF();
}

QRect screenGeometryAt(const QPoint &globalPos)
{
    return screenGeometry(screenAt(globalPos));
}

QSizeF screenPhysicalSizeAt(const QPoint &globalPos)
{
    return screenPhysicalSize(screenAt(globalPos));
}

double screenScaleFactor(QScreen *)
{
    return 1.0;
}

std::pair<QScreen *, double> screenWithScaleAt(const QPoint &globalPos)
{
    QScreen *screen = screenAt(globalPos);
    return {screen, screenScaleFactor(screen)};
}

QPoint cursorPosition()
{
    if (const std::optional<QPoint> pos = Globals::instance().helperCursorPosition())
        return *pos;
    return QCursor::pos();
}

QRect virtualDesktopGeometry(bool log)
{
    QRect united;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (log)
            qDebug() << "screen geometry" << screen->geometry();
        united = united.united(screen->geometry());
    }
    return united;
}

QRect usableDesktopGeometry()
{
    QRect united;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (screen->availableGeometry().isValid())
            united = united.united(screen->geometry());
    }
    return united;
}

bool translucentWindowsShow()
{
    if (!QX11Info::isPlatformX11())
        return true;
    return QX11Info::isCompositingManagerRunning();
}
