// The hub's capture window: there is always one after the main window
// exists, hidden between uses; each closed or finished window is replaced
// by a fresh one at once.
#include "globals.h"

#include "capture_frame/captureframe.h"
#include "capture_frame/capturerunstate.h"
#include "core/settings.h"

#include <QDebug>

CaptureFrame *Globals::captureFrame()
{
    if (!m_captureFrame) {
        auto *frame = new CaptureFrame(captureRunState());
        m_captureFrame = frame;
        connect(frame, &CaptureFrame::recordingStarted, this, &Globals::recordingStarted);
        connect(frame, &CaptureFrame::recordingStopped, this, &Globals::recordingStopped);
        connect(frame, &CaptureFrame::framePainted, this,
                [this, frame](const QRect &area) { setLastSelectedArea(area, frame->isVideo()); });
        connect(frame, &QObject::destroyed, this, [this] {
            m_captureFrame = nullptr;
            if (!m_destroying && !m_captureFramesEnded)
                wireCaptureFrame();
        });
    }
    return m_captureFrame;
}

void Globals::endCaptureFrames()
{
    m_captureFramesEnded = true;
    delete m_captureFrame.data();
}

CaptureRunState *Globals::captureRunState()
{
    if (!m_captureRun)
        m_captureRun = new CaptureRunState(this);
    return m_captureRun;
}

void Globals::wireCaptureFrame()
{
    CaptureFrame *frame = captureFrame();
    Settings *s = settings();
    connect(frame, &Drawer::rectangleColorChanged, s, &Settings::setRectangleColor);
    connect(frame, &Drawer::rectangleLineWidthChanged, s, &Settings::setRectangleLineWidth);
    connect(frame, &Drawer::arrowColorChanged, s, &Settings::setArrowColor);
    connect(frame, &Drawer::arrowLineWidthChanged, s, &Settings::setArrowLineWidth);
    connect(frame, &Drawer::textColorChanged, s, &Settings::setTextColor);
    connect(frame, &Drawer::textSizeChanged, s, &Settings::setTextSize);
    connect(frame, &Drawer::lineColorChanged, s, &Settings::setLineColor);
    connect(frame, &Drawer::lineWidthChanged, s, &Settings::setLineWidth);
    connect(frame, &Drawer::polylineColorChanged, s, &Settings::setPolylineColor);
    connect(frame, &Drawer::polylineWidthChanged, s, &Settings::setPolylineWidth);
    frame->setSelection(lastSelectedArea(false));
    frame->setLastVideoArea(lastSelectedArea(true));
    qInfo() << "Globals: capture window ready";
}

bool Globals::hasFullScreenViewer() const
{
    return !m_fullScreenViewer.isNull();
}

void Globals::setFullScreenViewer(QWidget *viewer)
{
    m_fullScreenViewer = viewer;
}
