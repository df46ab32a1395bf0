#include "capture_frame/controlsplacement.h"

#include <QGuiApplication>
#include <QX11Info>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ControlsPlacement {

std::optional<WorkArea> readRootWorkArea()
{
    if (!QX11Info::isPlatformX11())
        return std::nullopt;
    Display *display = QX11Info::display();
    if (!display)
        return std::nullopt;
    const Atom property = XInternAtom(display, "_NET_WORKAREA", True);
    if (property == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(display, QX11Info::appRootWindow(), property, 0, 4, False,
                                          XA_CARDINAL, &type, &format, &count, &rest, &data);
    std::optional<WorkArea> area;
    if (status == Success && type == XA_CARDINAL && format == 32 && count >= 4 && data) {
        // 32-bit items come as longs.
        const auto *values = reinterpret_cast<const long *>(data);
        area = WorkArea {int(values[1]), int(values[3])};
    }
    if (data)
        XFree(data);
    return area;
}

QRect adjustedAvailable(const QRect &a, const WorkArea &workArea, int position)
{
    QRect adjusted = a;
    const bool bottom = position == 2 || position == 3;
    const bool top = position == 0 || position == 1;
    if (workArea.y < 6 && bottom) {
        adjusted.setBottom(a.top() + workArea.height - 1);
    } else if (workArea.y >= 6 && top) {
        // The work area runs from its y for its height.
        adjusted.setTop(a.top() + workArea.y);
        adjusted.setBottom(a.top() + workArea.y + workArea.height - 1);
    }
    if (adjusted.height() > a.height() || adjusted.height() <= 0)
        return a;
    return adjusted;
}

namespace {

const Screen *screenAt(const QVector<Screen> &screens, const QPoint &p)
{
    for (const Screen &screen : screens)
        if (screen.geometry.contains(p))
            return &screen;
    return nullptr;
}

} // namespace

RecordArea recordControlsArea(const QRect &selection, const QPoint &origin, const QSize &windowSize,
                              const QVector<Screen> &screens, int t, int lift)
{
    const QRect whole(QPoint(0, -lift),
                      QPoint(windowSize.width() - 1, windowSize.height() - 1 - lift));
    if (screens.size() <= 1)
        return {whole & selection, selection.bottom() + t >= windowSize.height() - 1};

    const QRect g = selection.translated(origin);
    for (const Screen &screen : screens)
        if (screen.geometry.contains(g))
            return {whole & selection, g.bottom() + t >= screen.geometry.bottom()};

    bool inside = false;
    QVector<QRect> pieces;
    for (const Screen &screen : screens) {
        if (!screen.available.isValid() || !screen.geometry.intersects(g))
            continue;
        const QRect piece = screen.geometry.translated(0, -lift) & g;
        pieces.append(piece);
        if (piece.bottom() + t >= screen.geometry.bottom())
            inside = true;
    }
    QVector<QRect> list;
    for (const QRect &piece : qAsConst(pieces)) {
        const bool bottomLeft = piece.contains(g.bottomLeft());
        const bool bottomRight = piece.contains(g.bottomRight());
        if (bottomLeft) {
            list.append(piece);
            if (bottomRight) {
                list = {piece};
                const Screen *under = screenAt(screens, g.bottomRight());
                inside = under && under->geometry.bottom() < t + piece.bottom();
                break;
            }
        } else if (bottomRight) {
            list.append(piece);
        } else {
            if (piece.contains(g.topLeft()))
                list.append(piece);
            if (piece.contains(g.topRight()))
                list.append(piece);
        }
    }
    if (list.isEmpty())
        return {selection, inside};

    const QRect *lowest = &list.first();
    for (const QRect &piece : qAsConst(list))
        if (piece.bottom() < lowest->bottom())
            lowest = &piece;
    const int b = lowest->bottom();
    int r = lowest->right();
    int l = list.first().contains(g.bottomLeft()) ? g.left() : lowest->left();
    if (screenAt(screens, QPoint(g.left(), b)) && screenAt(screens, QPoint(g.right(), b))) {
        r = g.right();
        l = g.left();
    }
    return {QRect(QPoint(l, g.top()), QPoint(r, b)).translated(-origin), inside};
}

} // namespace ControlsPlacement
