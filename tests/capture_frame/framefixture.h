#pragma once

// The capture window over a frozen desktop of one colour, for the tests that
// open it offscreen.

#include "capture_frame/captureframe.h"
#include "capture_frame/desktopfreezer.h"

#include <QColor>
#include <QPixmap>

namespace FrameFixture {

// The window grabs a desktop of `colour` instead of the screens.
inline void freezeAs(CaptureFrame *frame, const QColor &colour)
{
    frame->desktopFreezer()->setX11Grab([colour](const QRect &r) {
        QPixmap p(r.size());
        p.fill(colour);
        return p;
    });
}

template<class Frame = CaptureFrame>
Frame *newFrame(const QColor &colour)
{
    auto *frame = new Frame;
    freezeAs(frame, colour);
    return frame;
}

} // namespace FrameFixture
