#include "recording/continuosrecorder.h"

#include "core/globals.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "recording/clickripple.h"
#include "recording/libavsupport.h"
#include "recording/mp4atomlog.h"
#include "recording/screenshotencoder.h"
#include "tracking/keymouseeventstracker.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

Q_DECLARE_METATYPE(AVFrame *)

namespace {

// How long the destructor waits for each of its threads.
constexpr unsigned long threadWaitMs = 5000;

void waitFor(QThread *thread, const char *name)
{
    if (thread->isRunning() && !thread->wait(threadWaitMs))
        qWarning() << "ContinuosRecorder::~ContinuosRecorder the" << name << "thread did not end in"
                   << threadWaitMs << "ms";
}

} // namespace

ContinuosRecorder::ContinuosRecorder(QObject *parent, FrameComposer::Clock clock)
    : QObject(parent)
    , m_composer(std::move(clock))
{
    m_homeThread = QThread::currentThread();
    m_ownThread = new QThread;
    m_ownThread->setObjectName(QStringLiteral("continuous recorder"));
    m_inputThread = new FunctionThread([this] {
        emit recordStarted();
        inputLoop();
    });
    m_inputThread->setObjectName(QStringLiteral("continuous input"));
    m_encoderThread = new QThread;
    m_encoderThread->setObjectName(QStringLiteral("continuous encoder"));
    if (!parent) {
        moveToThread(m_ownThread);
        connect(m_ownThread, &QThread::finished, m_ownThread, &QObject::deleteLater);
        m_ownThread->start();
    }

    clickRippleFrames();
    qRegisterMetaType<RecorderFrameData>("ContinuosRecorder::FrameData");
    qRegisterMetaType<RecorderClicks>("QList<QPair<qint64,QPoint>>");
    qRegisterMetaType<AVFrame *>("AVFrame*");
    qRegisterMetaType<SaveResult>("ContinuosRecorder::SaveResult");
    m_composer.setCursor(QPixmap(QStringLiteral(":/assets/images/arrow_cursor.png")));

    Globals &hub = Globals::instance();
    m_x11Grab = hub.settings()->screenCaptureMethod() == 1 && !hub.isWayland();

    m_inputContext = new QObject;
    m_inputContext->moveToThread(m_inputThread);
    m_encoderContext = new QObject;
    m_encoderContext->moveToThread(m_encoderThread);
    connect(this, &ContinuosRecorder::newCapturedImage, m_encoderContext,
            [this](const FrameData &frame) { processFrame(frame); });

    m_encoder = new ScreenshotEncoder;
    m_encoder->moveToThread(m_encoderThread);
    m_encoderThread->start();
    connect(m_encoder, &ScreenshotEncoder::recordingInterrupted, this,
            &ContinuosRecorder::endLater);
    connect(m_encoder, &ScreenshotEncoder::finished, this, &ContinuosRecorder::endLater);
    connect(m_encoder, &ScreenshotEncoder::restart, this, &ContinuosRecorder::restart);
    connect(m_encoder, &ScreenshotEncoder::bufferedPacketsWritten, this,
            [this](bool written, bool failed) {
                emit saveFinished(written ? Saved : failed ? SaveFailed : NothingToSave);
                if (written)
                    stopRecording();
            });

    KeyMouseEventsTracker *tracker = KeyMouseEventsTracker::instance();
    connect(tracker, &KeyMouseEventsTracker::mousePressed, m_inputContext,
            [this] { onMousePressed(); });
    connect(tracker, &KeyMouseEventsTracker::mouseReleased, m_inputContext,
            [this] { onMouseReleased(); });
}

ContinuosRecorder::~ContinuosRecorder()
{
    QMetaObject::invokeMethod(&Globals::instance(),
                              [] { Globals::instance().setContinuousRecordingHandled(true); });
    m_stop = 1;
    stopRecording();
    waitFor(m_inputThread, "input");
    m_encoderThread->quit();
    waitFor(m_encoderThread, "encoder");
    delete m_encoder;
    delete m_encoderContext;
    delete m_inputContext;
    m_input.close();
    if (!m_inputThread->isRunning())
        delete m_inputThread;
    if (!m_encoderThread->isRunning())
        delete m_encoderThread;
    if (QThread::currentThread() == m_ownThread) {
        m_ownThread->quit(); // deletes itself when it has ended
    } else if (m_ownThread->isRunning()) {
        m_ownThread->quit();
        waitFor(m_ownThread, "recorder");
    } else {
        delete m_ownThread;
    }
}

QString ContinuosRecorder::avErrorText(int code) const
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof text);
    return tr(text);
}

bool ContinuosRecorder::capturing() const
{
    return m_inputThread->isRunning() && m_track.startTime() >= 0;
}

bool ContinuosRecorder::startRecording(const QString &fileName, int *errorCode, const QRect &region,
                                       double dpr)
{
    if (m_inputThread->isRunning()) {
        qWarning() << "ContinuosRecorder::startRecording while recording";
        return false;
    }
    Globals &hub = Globals::instance();
    m_fps = hub.settings()->videorecMaxFPS();
    m_dpr = dpr;
    m_stop = 0;
    // The region, as the picker gives it, is relative to the desktop's
    // top-left corner, and so is the usable desktop taken for a null one.
    const QRect desktop = virtualDesktopGeometry();
    const QRect rect
        = region.isNull() ? usableDesktopGeometry().translated(-desktop.topLeft()) : region;
    m_track.begin(rect, desktop, m_fps, [this](qint64 start) {
        m_composer.setStartTime(start);
        m_encoder->setStartTime(start);
    });
    m_handOver.reset();

    if (m_x11Grab && !m_input.open(rect.translated(desktop.topLeft()), m_fps, dpr))
        return false;
    // Device frames show just the region.
    m_composer.begin({m_fps, dpr, false, desktop, m_input.scaler()});

    const QSize size(roundHalfAway(rect.width() * dpr), roundHalfAway(rect.height() * dpr));
    if (!m_encoder->start(size, fileName, m_fps, errorCode, true)) {
        m_input.close();
        return false;
    }
    if (hub.isWayland()) {
        m_binding = hub.waylandCapture(m_fps);
        m_grabber = m_binding ? m_binding->grabber() : nullptr;
    }
    hub.setContinuousRecordingHandled(false);
    m_inputThread->start();
    return true;
}

void ContinuosRecorder::stopRecording()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this] { stopRecording(); }, Qt::QueuedConnection);
        return;
    }
    if (!m_inputThread->isRunning())
        return;
    m_stop = 1;
    m_encoder->stop();
    releaseBinding();
}

void ContinuosRecorder::endLater()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this] { endLater(); }, Qt::QueuedConnection);
        return;
    }
    if (thread() != m_homeThread)
        moveToThread(m_homeThread);
    deleteLater();
}

void ContinuosRecorder::releaseBinding()
{
    if (!m_binding)
        return;
    if (!Globals::instance().settings()->allowContinuousRecord()) {
        m_binding->deleteLater();
    } else if (screensChanged) {
        screensChanged = false;
        m_binding->deleteLater();
    }
    m_binding = nullptr;
}

bool ContinuosRecorder::writeBufferedPackets()
{
    return m_encoder->writeBufferedPackets();
}

void ContinuosRecorder::save()
{
    m_encoder->requestWriteBufferedPackets();
}

void ContinuosRecorder::inputLoop()
{
    if (m_x11Grab)
        x11GrabLoop();
    else
        pollingLoop();
    m_grabber.reset();
    m_handOver.admitAlways();
    emit newCapturedImage(FrameData());
}

void ContinuosRecorder::x11GrabLoop()
{
    const int ended = m_input.readUntil(
        m_stop, [] { QCoreApplication::processEvents(); },
        [this](AVFrame *frame) {
            FrameData data = m_track.capturedNow();
            data.avFrame = frame;
            sendFrame(data);
        });
    if (ended < 0)
        qDebug() << "ContinuosRecorder:: av_read_frame error" << ended << avErrorText(ended);
}

void ContinuosRecorder::pollingLoop()
{
    CaptureTrack::pollEveryPeriod(m_stop, m_fps, [this] {
        const QPixmap pixmap = videorecImpl(m_track.rect());
        FrameData data = m_track.capturedNow();
        // A null picture (no frames from the plug-in yet) travels as it is
        // and is not encoded.
        data.image = pixmap.toImage();
        sendFrame(data);
    });
}

void ContinuosRecorder::sendFrame(FrameData &frame)
{
    if (m_handOver.admit())
        emit newCapturedImage(frame);
    else
        av_frame_free(&frame.avFrame);
}

QPixmap ContinuosRecorder::videorecImpl(const QRect &rect)
{
    QPixmap pixmap;
    if (m_grabber && m_grabber->grabPixmap(pixmap, rect))
        return pixmap;
    if (m_grabber)
        m_grabber.reset(); // gone: the next grabs take the desktop window
    const WId window = WId(Globals::instance().desktopWinId());
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        qDebug() << "ContinuosRecorder::videorecImpl qApp->primaryScreen() == null";
    else if (window == 0)
        qDebug() << "ContinuosRecorder::videorecImpl winId == 0";
    else
        return screen->grabWindow(window, rect.x(), rect.y(), rect.width(), rect.height());
    pixmap = QPixmap(rect.size());
    pixmap.fill(Qt::black);
    return pixmap;
}

void ContinuosRecorder::onMousePressed()
{
    if (capturing())
        m_track.press();
}

void ContinuosRecorder::onMouseReleased()
{
    if (capturing())
        m_track.release();
}

void ContinuosRecorder::processFrame(FrameData frameData)
{
    m_handOver.received();
    if (m_stop || frameData.isEndMarker()) {
        av_frame_free(&frameData.avFrame);
        emit inputEOF();
        return;
    }
    Globals &hub = Globals::instance();
    FrameComposer::Effects effects;
    effects.fps = hub.settings()->videorecMaxFPS();
    effects.clickRipple = hub.showClickRipple();
    effects.cursorJump = hub.showCursorJump();
    qint64 ts = 0;
    QImage image;
    if (!m_composer.compose(frameData, effects, &ts, &image))
        return;
    if (hub.settings()->showWhatItypeOnVideo()) {
        if (!m_captionSubscribed) {
            m_captionSubscribed = true;
            QMetaObject::invokeMethod(this, [this] { m_caption.subscribe(this); });
        }
        TypedKeysCaption::paint(image, m_caption.currentText(), m_dpr);
    }
    if (m_stop) {
        emit inputEOF();
        return;
    }
    m_encoder->encode(ts, std::move(image));
}

bool logMp4Atoms(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        logMp4Atoms(file);
    return true;
}
