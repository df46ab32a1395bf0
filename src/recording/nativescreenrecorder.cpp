#include "recording/nativescreenrecorder.h"

#include "core/globalactions.h"
#include "core/globals.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "platform/pipewire/waylandcapture.h"
#include "recording/clickripple.h"
#include "recording/libavsupport.h"
#include "recording/screenshotencoder.h"
#include "tracking/keymouseeventstracker.h"
#include "widgets/uimetrics.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDesktopWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <functional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

Q_DECLARE_METATYPE(AVFrame *)

namespace {

// How long a grab waits for the picture before it.
constexpr int kPictureWaitMs = 300;

bool useX11Grab()
{
    return Globals::instance().settings()->screenCaptureMethod() == 1
        && !Globals::instance().isWayland();
}

} // namespace

NativeScreenRecorder::NativeScreenRecorder(QObject *parent)
    : QObject(parent)
{
    m_captureThread = new FunctionThread([this] { inputLoop(); }, this);
    m_captureThread->setObjectName(QStringLiteral("recorder capture"));
    qRegisterMetaType<RecorderFrameData>("NativeScreenRecorder::FrameData");
    qRegisterMetaType<RecorderFrameData>("RecorderFrameData");
    qRegisterMetaType<RecorderClicks>("QList<QPair<qint64,QPoint>>");
    qRegisterMetaType<AVFrame *>("AVFrame*");
    m_composer.setCursor(QPixmap(QStringLiteral(":/assets/images/arrow_cursor.png")));

    if (useX11Grab()) {
        m_source = Source::X11Grab;
    } else if (Globals::instance().isWayland()) {
        m_source = Source::Plugin;
    }

    m_encoderThread = new QThread(this);
    m_encoderThread->setObjectName(QStringLiteral("recorder encoder"));
    m_encoder = new ScreenshotEncoder;
    m_encoder->moveToThread(m_encoderThread);
    m_encoderContext = new QObject;
    m_encoderContext->moveToThread(m_encoderThread);
    m_captureInbox = new QObject;
    m_captureInbox->moveToThread(m_captureThread);
    m_encoderThread->start();

    connect(this, &NativeScreenRecorder::newCapturedImage, m_encoderContext,
            [this](const FrameData &frame) { processFrame(frame); });
    // The end of the input always finishes the file, whether the recording
    // was stopped or the device gave out.
    connect(this, &NativeScreenRecorder::inputEOF, m_encoderContext, [this] {
        closeInput();
        m_encoder->stop();
    });
    connect(m_encoder, &ScreenshotEncoder::recordingInterrupted, this,
            &NativeScreenRecorder::recordingInterrupted);
    connect(m_encoder, &ScreenshotEncoder::finished, this,
            &NativeScreenRecorder::onEncoderFinished);
    connect(m_encoder, &ScreenshotEncoder::error, this, &NativeScreenRecorder::encoderError);
    // The capture thread hears of the mouse and of the frame only while it
    // captures, so that nothing piles up for it in between.
    connect(m_captureThread, &QThread::finished, this, [this] {
        for (const QMetaObject::Connection &connection : qAsConst(m_captureConnections))
            disconnect(connection);
        m_captureConnections.clear();
        m_followingFrames = false;
    });
}

NativeScreenRecorder::~NativeScreenRecorder()
{
    stopRecording();
    m_captureThread->wait();
    if (m_encoderThread->isRunning()) {
        // Let the end marker and the encoder's stop run before leaving.
        QMetaObject::invokeMethod(
            m_encoderContext, [] {}, Qt::BlockingQueuedConnection);
        m_encoderThread->quit();
        m_encoderThread->wait();
    }
    delete m_captureInbox;
    delete m_encoderContext;
    delete m_encoder;
    m_input.close();
}

QString NativeScreenRecorder::outputFileName() const
{
    return m_encoder->outputFileName();
}

bool NativeScreenRecorder::capturing() const
{
    return m_captureThread->isRunning() && m_track.startTime() >= 0;
}

bool NativeScreenRecorder::startRecording(const QRect &rect, const QString &fileName,
                                          int *errorCode, double dpr)
{
    if (m_captureThread->isRunning() || m_arming) {
        qWarning() << "NativeScreenRecorder::startRecording while recording";
        return false;
    }
    // The ring images (some 2 MB) are drawn for the first recording, not
    // with the capture window that is built at every start; the threads
    // that read them start below.
    clickRippleFrames();
    Settings *settings = Globals::instance().settings();
    m_fps = settings->videorecMaxFPS();
    m_dpr = dpr;
    m_stop = 0;
    m_handOver.reset();
    m_discardFile = false;
    const QRect desktop = virtualDesktopGeometry();
    m_track.begin(rect, desktop, m_fps, [this](qint64 start) {
        m_composer.setStartTime(start);
        m_encoder->setStartTime(start);
    });
    m_wholeDesktop = Globals::instance().allowMovingVideorecFrame();

    if (m_source == Source::X11Grab) {
        const QRect area = m_wholeDesktop ? desktop : rect.translated(desktop.topLeft());
        if (!m_input.open(area, m_fps, dpr))
            return false;
    } else {
        m_screen = QGuiApplication::primaryScreen();
        const QWidget *desktop = QApplication::desktop();
        m_desktopWindow = desktop ? desktop->winId() : 0;
    }
    FrameComposer::Recording recording;
    recording.fps = m_fps;
    recording.dpr = dpr;
    recording.wholeDesktop = m_source == Source::X11Grab && m_wholeDesktop;
    recording.desktop = desktop;
    recording.scaler = m_input.scaler();
    m_composer.begin(recording);

    const QSize size(roundHalfAway(rect.width() * dpr), roundHalfAway(rect.height() * dpr));
    if (!m_encoder->start(size, fileName, m_fps, errorCode, false)) {
        m_input.close();
        return false;
    }

    // Capture begins when the capture window next paints its frame
    // (onFramePainted), or at once when there is no frame to follow.
    m_arming = new QObject(this);
    if (!m_followsFrame)
        QMetaObject::invokeMethod(m_arming, &QObject::deleteLater, Qt::QueuedConnection);
    connect(m_arming, &QObject::destroyed, this, [this] {
        if (!m_arming)
            return;
        m_arming = nullptr;
        startCapture();
    });
    emit aboutToStartCapture();
    if (m_source == Source::Plugin) {
        m_plugin = Globals::instance().waylandCapture(m_fps);
        m_grabber = m_plugin ? m_plugin->grabber() : nullptr;
    }
    return true;
}

void NativeScreenRecorder::startCapture()
{
    KeyMouseEventsTracker *tracker = KeyMouseEventsTracker::instance();
    m_captureConnections << connect(tracker, &KeyMouseEventsTracker::mousePressed, m_captureInbox,
                                    [this] { onMousePressed(); });
    m_captureConnections << connect(tracker, &KeyMouseEventsTracker::mouseReleased, m_captureInbox,
                                    [this] { onMouseReleased(); });
    m_followingFrames = true;
    m_captureThread->start();
}

void NativeScreenRecorder::closeInput()
{
    m_input.close();
}

void NativeScreenRecorder::stopRecording()
{
    if (m_arming) {
        // Armed but the frame was never painted: end the empty recording.
        m_arming->disconnect(this);
        delete m_arming;
        m_arming = nullptr;
        m_discardFile = true;
        closeInput();
        m_encoder->stop();
        return;
    }
    if (!m_captureThread->isRunning())
        return;
    m_stop = 1;
    if (m_plugin && !Globals::instance().settings()->allowContinuousRecord())
        m_plugin->deleteLater();
    m_plugin = nullptr;
}

void NativeScreenRecorder::onEncoderFinished(bool complete, const QString &reason)
{
    if (m_discardFile) {
        m_discardFile = false;
        const QString fileName = m_encoder->outputFileName();
        if (!fileName.isEmpty() && QFile::exists(fileName) && !QFile::remove(fileName))
            qWarning() << "NativeScreenRecorder::stopRecording could not remove" << fileName;
    }
    emit recordingFinished(complete, reason);
}

void NativeScreenRecorder::inputLoop()
{
    if (m_source == Source::X11Grab)
        x11GrabLoop();
    else
        pollingLoop();
}

void NativeScreenRecorder::x11GrabLoop()
{
    emit recordingStarted();
    // The encoder thread lets a picture go once it is converted, before its
    // encoding: waiting for that before the next grab keeps x11grab at one
    // shared memory segment of a whole frame, instead of two or three for
    // the rest of the recording once an encoding ran late (x264's first
    // frames while it fills its look-ahead, a busy machine). A frame grabbed
    // meanwhile would only queue behind the late one, and the composer
    // leaves a frame out once it is more than 1.6 periods late; the bound
    // is for a picture that does not come back (and what a stop may wait).
    const int ended = m_input.readUntil(
        m_stop, [] { QCoreApplication::processEvents(); },
        [this](AVFrame *frame) {
            FrameData data = m_track.capturedNow();
            data.avFrame = frame;
            sendFrame(data);
        },
        kPictureWaitMs);
    if (ended < 0) {
        qWarning() << "NativeScreenRecorder:: av_read_frame error" << ended << avErrorText(ended);
        if (ended == AVERROR(EACCES)) {
            // The display refuses the grab: let the capture action tell the
            // user once; reading on would only fail again.
            qInfo() << "videoRecordAction->triggered true";
            if (GlobalActions *actions = Globals::instance().actions()) {
                QAction *action = actions->captureVideoAction();
                QMetaObject::invokeMethod(
                    action, [action] { emit action->triggered(true); }, Qt::QueuedConnection);
            }
        }
    }
    sendEndMarker();
}

void NativeScreenRecorder::pollingLoop()
{
    CaptureTrack::pollEveryPeriod(m_stop, m_fps, [this] {
        const QRect rect = m_track.rect();
        const QPixmap pixmap = videorecImpl(rect);
        FrameData data = m_track.capturedNow();
        data.image = pixmap.toImage();
        if (data.image.isNull()) {
            // A grab that gave nothing must not end the recording.
            data.image = QImage(
                QSize(roundHalfAway(rect.width() * m_dpr), roundHalfAway(rect.height() * m_dpr)),
                QImage::Format_RGB32);
            data.image.fill(Qt::black);
        }
        sendFrame(data);
    });
    m_grabber.reset();
    sendEndMarker();
}

void NativeScreenRecorder::sendFrame(FrameData &frame)
{
    // The encoder is behind: keep memory bounded.
    if (m_handOver.admit())
        emit newCapturedImage(frame);
    else
        av_frame_free(&frame.avFrame);
}

void NativeScreenRecorder::sendEndMarker()
{
    m_handOver.admitAlways();
    emit newCapturedImage(FrameData());
}

QPixmap NativeScreenRecorder::videorecImpl(const QRect &rect)
{
    QPixmap pixmap;
    if (m_source == Source::Plugin) {
        // A vanished binding or a device without a picture yet gives black.
        if (m_grabber && m_grabber->grabPixmap(pixmap, rect) && !pixmap.isNull())
            return pixmap;
    } else if (!m_screen) {
        qWarning() << "CaptureFrame::videorecImpl qApp->primaryScreen() == null";
    } else if (m_desktopWindow == 0) {
        qWarning() << "CaptureFrame::videorecImpl winId == 0";
    } else {
        return m_screen->grabWindow(WId(m_desktopWindow), rect.x(), rect.y(), rect.width(),
                                    rect.height());
    }
    pixmap = QPixmap(rect.size());
    pixmap.fill(Qt::black);
    return pixmap;
}

void NativeScreenRecorder::onMousePressed()
{
    if (!capturing())
        return;
    m_track.press();
}

void NativeScreenRecorder::onMouseReleased()
{
    if (!capturing())
        return;
    m_track.release();
}

void NativeScreenRecorder::onFramePainted(const QRect &framePainted)
{
    if (m_arming) {
        // The first frame of the recording: the capture begins.
        m_arming->deleteLater();
        return;
    }
    if (!m_followingFrames)
        return;
    // Runs on the GUI thread; the rectangle reaches the capture thread
    // through its inbox.
    QMetaObject::invokeMethod(m_captureInbox, [this, framePainted] {
        if (capturing())
            m_track.setRect(framePainted);
    });
}

void NativeScreenRecorder::processFrame(FrameData frameData)
{
    m_handOver.received();
    if (frameData.isEndMarker()) {
        emit inputEOF();
        return;
    }
    const Globals &globals = Globals::instance();
    FrameComposer::Effects effects;
    effects.fps = Globals::instance().settings()->videorecMaxFPS();
    effects.clickRipple = globals.showClickRipple();
    effects.cursorJump = globals.showCursorJump();
    qint64 ts = 0;
    QImage image;
    if (m_composer.compose(frameData, effects, &ts, &image))
        m_encoder->encode(ts, std::move(image));
}
