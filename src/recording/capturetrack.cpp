#include "recording/capturetrack.h"

#include "core/screenhelpers.h"
#include "recording/clickripple.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

void CaptureTrack::begin(const QRect &rect, const QRect &desktop, int fps,
                         std::function<void(qint64)> started)
{
    m_started = std::move(started);
    m_startTime = -1;
    m_rect = rect;
    m_desktop = desktop;
    m_fps = fps;
    m_frameCounter = 0;
    m_pressFrameIndex = -1;
    m_releaseFrameIndex = -1;
    m_mouseDown = false;
    m_clicks.clear();
    m_latestTs = 0;
}

RecorderFrameData CaptureTrack::capturedNow()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_startTime < 0) {
        m_startTime = now;
        if (m_started)
            m_started(now);
    }
    RecorderFrameData frame;
    frame.ts = now - m_startTime;
    m_latestTs = frame.ts;
    frame.frameIndex = m_frameCounter++;
    frame.pressFrameIndex = m_pressFrameIndex;
    frame.releaseFrameIndex = m_releaseFrameIndex;
    frame.rect = m_rect;
    frame.mouseDown = m_mouseDown;
    if (!m_clicks.isEmpty()) {
        frame.clicks = m_clicks;
        for (auto it = m_clicks.begin(); it != m_clicks.end();) {
            if (isRippleFinished(m_fps, m_latestTs - it->first))
                it = m_clicks.erase(it);
            else
                ++it;
        }
    }
    frame.cursorPos = cursorPosition() - m_desktop.topLeft() - m_rect.topLeft() - QPoint(2, 2);
    return frame;
}

void CaptureTrack::press()
{
    const QPoint p = cursorPosition() - m_desktop.topLeft();
    if (!m_rect.contains(p))
        return;
    m_mouseDown = true;
    m_pressFrameIndex = m_frameCounter;
    m_clicks.append({m_latestTs, p});
}

void CaptureTrack::release()
{
    m_mouseDown = false;
    m_releaseFrameIndex = m_frameCounter;
}

void CaptureTrack::pollEveryPeriod(const std::atomic<int> &stop, int fps,
                                   const std::function<void()> &frame)
{
    const int period = periodMs(fps);
    QElapsedTimer timer;
    while (!stop) {
        QCoreApplication::processEvents();
        timer.restart();
        frame();
        const qint64 rest = period - timer.elapsed();
        if (rest > 0)
            QThread::msleep(quint64(rest));
    }
}
