#pragma once

// The capture window over a frozen desktop of one colour, for the tests that
// open it offscreen.

#include "capture_frame/captureframe.h"
#include "capture_frame/desktopfreezer.h"
#include "core/globals.h"
#include "core/settings.h"

#include <QApplication>
#include <QColor>
#include <QList>
#include <QPixmap>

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

// The window opened for a screenshot with area offered as the last one;
// with accept the area is taken at once (mode 4).
template<class Frame = CaptureFrame>
Frame *openScreenshot(const QRect &area, const QColor &colour, bool accept)
{
    Globals::instance().settings()->setShowLastSelectedArea(true);
    Globals::instance().setLastSelectedArea(area, false);
    Frame *frame = newFrame<Frame>(colour);
    frame->instantScreen();
    if (accept)
        frame->changeModeAfterRegionSelection();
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
