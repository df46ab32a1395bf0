#include "recording/framecomposer.h"

#include "recording/clickripple.h"
#include "widgets/uimetrics.h"

#include <QDateTime>
#include <QDebug>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

QSize scaled(const QSize &size, double dpr)
{
    return QSize(roundHalfAway(size.width() * dpr), roundHalfAway(size.height() * dpr));
}

struct FrameFreer
{
    AVFrame *&frame;
    ~FrameFreer() { av_frame_free(&frame); }
};

} // namespace

FrameComposer::FrameComposer(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
{ }

void FrameComposer::begin(const Recording &recording)
{
    m_recording = recording;
    m_skipped = 0;
    m_firstKeptTs = -1;
    m_startTime.store(-1);
}

bool FrameComposer::compose(RecorderFrameData &frame, const Effects &effects, qint64 *ts,
                            QImage *image)
{
    const FrameFreer freer {frame.avFrame};
    if (m_skipped < framesToSkip) {
        ++m_skipped;
        return false;
    }
    const float period = 1000.0f / float(effects.fps > 0 ? effects.fps : m_recording.fps);
    const qint64 age = m_clock() - m_startTime.load();
    if (float(frame.ts - age) / period + 1.0f <= -0.6f) {
        ++m_skipped;
        return false;
    }

    QImage result = frame.avFrame ? deviceImage(frame) : frame.image;
    if (result.isNull())
        return false;
    if (m_firstKeptTs < 0)
        m_firstKeptTs = frame.ts;
    result.setDevicePixelRatio(m_recording.dpr);
    paintOverlays(result, frame, effects);
    *ts = frame.ts - m_firstKeptTs;
    *image = result;
    return true;
}

QImage FrameComposer::deviceImage(RecorderFrameData &frame) const
{
    const double dpr = m_recording.dpr;
    const QSize size = m_recording.wholeDesktop ? scaled(m_recording.desktop.size(), dpr)
                                                : scaled(frame.rect.size(), dpr);
    const AVFrame *device = frame.avFrame;
    if (device->width != size.width() || device->height != size.height()) {
        qWarning() << "NativeScreenRecorder::processFrame dropped a frame of" << device->width
                   << "x" << device->height << "expected" << size;
        return {};
    }
    // The rectangle is relative to the desktop's top-left corner, as the
    // device frame is.
    const QRect whole(QPoint(0, 0), size);
    QRect source = whole;
    if (m_recording.wholeDesktop) {
        const QRect &r = frame.rect;
        source = QRect(roundHalfAway(r.left() * dpr), roundHalfAway(r.top() * dpr),
                       roundHalfAway(r.width() * dpr), roundHalfAway(r.height() * dpr));
    }
    if (m_recording.scaler) {
        QImage image(size, QImage::Format_RGB32);
        if (image.isNull())
            return {};
        uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        const int rows = sws_scale(m_recording.scaler, device->data, device->linesize, 0,
                                   device->height, planes, strides);
        if (rows != image.height()) {
            qWarning() << "NativeScreenRecorder::sws_scale returned" << rows << "for width"
                       << device->width << "height" << device->height;
            return {};
        }
        return source == whole ? image : image.copy(source);
    }
    if (device->linesize[0] < size.width() * 4) {
        qWarning() << "NativeScreenRecorder::processFrame line size" << device->linesize[0]
                   << "below" << size.width() * 4;
        return {};
    }
    // A whole frame that is ours alone is painted on where it lies.
    if (source == whole && av_frame_is_writable(frame.avFrame) && device->linesize[0] % 4 == 0
        && reinterpret_cast<quintptr>(device->data[0]) % 4 == 0) {
        AVFrame *owned = frame.avFrame;
        frame.avFrame = nullptr;
        return QImage(
            owned->data[0], size.width(), size.height(), owned->linesize[0], QImage::Format_RGB32,
            [](void *info) {
                auto *f = static_cast<AVFrame *>(info);
                av_frame_free(&f);
            },
            owned);
    }
    // Else only the rows and columns of the cut-out are copied, each row
    // with the device's line size; what lies off the desktop stays black.
    QImage image(source.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const QRect inside = source & whole;
    if (inside != source)
        image.fill(0u);
    const int rowBytes = inside.width() * 4;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        std::memcpy(image.scanLine(y - source.top()) + (inside.left() - source.left()) * 4,
                    device->data[0] + qint64(y) * device->linesize[0] + inside.left() * 4,
                    size_t(rowBytes));
    return image;
}

float FrameComposer::cursorJumpScale(const RecorderFrameData &frame, int fps)
{
    if (frame.pressFrameIndex == -1 || fps <= 0)
        return 1.0f;
    const qint64 base = frame.mouseDown ? frame.pressFrameIndex : frame.releaseFrameIndex;
    const float phase = frame.mouseDown ? 0.0f : float(M_PI);
    const int t = int(float(frame.frameIndex - base) * 1000.0f / float(fps));
    const float angle = t <= 250 ? float(t) * float(M_PI) / 250.0f + phase : phase + float(M_PI);
    return std::cos(angle) * 0.15f + 0.85f;
}

void FrameComposer::paintOverlays(QImage &image, const RecorderFrameData &frame,
                                  const Effects &effects) const
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (effects.clickRipple) {
        for (const auto &click : frame.clicks) {
            // Presses carry the capture time stamp of their moment, as the
            // frame does: the ripple starts with the press.
            const QPixmap ripple = rippleFrame(m_recording.fps, frame.ts - click.first);
            if (ripple.isNull())
                continue;
            const QPoint centre(click.second.x() - frame.rect.left() - 2,
                                click.second.y() - frame.rect.top() - 2);
            painter.drawPixmap(centre
                                   - QPoint(roundHalfAway(ripple.width() * 0.5),
                                            roundHalfAway(ripple.height() * 0.5)),
                               ripple);
        }
    }
    if (m_cursor.isNull())
        return;
    if (!effects.cursorJump) {
        painter.drawPixmap(frame.cursorPos, m_cursor);
        return;
    }
    float scale = cursorJumpScale(frame, m_recording.fps);
    if (frame.pressFrameIndex != -1) {
        // The screen under the cursor, found by its desktop position.
        const QPoint global
            = frame.cursorPos + QPoint(2, 2) + frame.rect.topLeft() + m_recording.desktop.topLeft();
        if (const QScreen *screen = QGuiApplication::screenAt(global))
            scale = scale * float(screen->geometry().height()) / 1080.0f;
    }
    if (scale == 1.0f) {
        painter.drawPixmap(frame.cursorPos, m_cursor);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize size(roundHalfAway(m_cursor.width() * scale),
                     roundHalfAway(m_cursor.height() * scale));
    painter.drawPixmap(frame.cursorPos,
                       m_cursor.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
