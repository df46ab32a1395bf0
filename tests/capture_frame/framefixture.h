#pragma once

// The capture window over a frozen desktop of one colour, for the tests that
// open it offscreen.

#include "capture_frame/captureframe.h"
#include "capture_frame/desktopfreezer.h"
#include "core/globals.h"
#include "core/settings.h"
#include "shownwindow.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace FrameFixture {

// The part of the window of that type (and name, when given), found the way
// a tool that walks the window's widget tree finds it.
template<class Part = QWidget> Part *part(const QObject *frame, const QString &name = QString())
{
    Part *found = frame->findChild<Part *>(name);
    if (!found)
        qFatal("the capture window has no part %s", qPrintable(name));
    return found;
}

// The colour of a desktop picture with a colour per pixel, so that any
// offset shows.
inline QColor patternColour(int x, int y)
{
    return QColor(qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
}

inline QPixmap patternPicture(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, patternColour(x, y).rgb());
    return QPixmap::fromImage(image);
}

// The window grabs a desktop of `colour` instead of the screens.
inline void freezeAs(CaptureFrame *frame, const QColor &colour)
{
    frame->desktopFreezer()->setX11Grab([colour](const QRect &r) {
        QPixmap p(r.size());
        p.fill(colour);
        return p;
    });
}

template<class Frame = CaptureFrame> Frame *newFrame(const QColor &colour)
{
    auto *frame = new Frame(Globals::instance().captureRunState());
    freezeAs(frame, colour);
    return frame;
}

using ShownWindow::clickAt;
using ShownWindow::describe;
using ShownWindow::inWindow;
using ShownWindow::movePointer;

// A click on the middle of a shown widget through its window. Empty when
// the widget got it; otherwise why a person could not click it there.
inline QString clickOn(QWidget *widget)
{
    return ShownWindow::click(widget);
}

// A drag with the left button through the shown window, in steps of about
// two pixels, from `from` to `to`.
inline void dragThrough(QWindow *window, const QPoint &from, const QPoint &to)
{
    movePointer(window, from);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    const QPoint d = to - from;
    const int steps = std::max(1, std::max(std::abs(d.x()), std::abs(d.y())) / 2);
    for (int i = 1; i <= steps; ++i)
        movePointer(window, from + d * i / steps);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
}

// A click on the area the open window offers (mode 0) takes it, as a
// person takes it: the window goes on to editing (mode 4).
inline void acceptOffered(CaptureFrame *frame)
{
    if (!QTest::qWaitForWindowExposed(frame))
        qFatal("the capture window is not shown");
    clickAt(frame->windowHandle(), frame->selection().center());
}

// The window opened for a screenshot with area offered as the last one;
// with accept the area is taken at once (mode 4) by a click on it.
template<class Frame = CaptureFrame>
Frame *openScreenshot(const QRect &area, const QColor &colour, bool accept)
{
    Globals::instance().settings()->setShowLastSelectedArea(true);
    Globals::instance().setLastSelectedArea(area, false);
    Frame *frame = newFrame<Frame>(colour);
    frame->instantScreen();
    if (accept)
        acceptOffered(frame);
    return frame;
}

// The window opened for a video with area chosen (mode 2).
template<class Frame = CaptureFrame>
Frame *openVideo(const QRect &area, const QColor &colour = Qt::black)
{
    Globals::instance().settings()->setShowLastSelectedArea(true);
    Globals::instance().setLastSelectedArea(area, true);
    Frame *frame = newFrame<Frame>(colour);
    frame->setLastVideoArea(area);
    frame->instantRecord();
    return frame;
}

// The shown top-level windows of a type (error dialogs, link pop-ups).
template<class Window> QList<Window *> shownWindows()
{
    QList<Window *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<Window *>(w); window && window->isVisible())
            found << window;
    return found;
}

} // namespace FrameFixture
