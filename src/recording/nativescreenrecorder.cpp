#include "recording/nativescreenrecorder.h"

#include "core/globalactions.h"
#include "core/globals.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "platform/pipewire/waylandcapture.h"
#include "recording/clickripple.h"
#include "widgets/uimetrics.h"
#include "recording/libavsupport.h"
#include "recording/screenshotencoder.h"
#include "tracking/keymouseeventstracker.h"
#include "widgets/infodialog.h"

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

// A thread that runs one function; without an event loop of its own, so it
// ends when the function returns. Events posted to its objects are delivered
// while the function processes them.
class FunctionThread : public QThread
{
public:
    FunctionThread(std::function<void()> body, QObject *parent)
        : QThread(parent)
        , m_body(std::move(body))
    {
    }

protected:
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

bool useX11Grab()
{
    return Globals::instance().settings()->screenCaptureMethod() == 1 && !Globals::instance().isWayland();
}

} // namespace

NativeScreenRecorder::NativeScreenRecorder(QObject *parent)
    : QObject(parent)
{
    m_captureThread = new FunctionThread([this] { inputLoop(); }, this);
    m_captureThread->setObjectName(QStringLiteral("recorder capture"));
    clickRippleFrames();
    qRegisterMetaType<RecorderFrameData>("NativeScreenRecorder::FrameData");
    qRegisterMetaType<RecorderFrameData>("RecorderFrameData");
    qRegisterMetaType<RecorderClicks>("QList<QPair<qint64,QPoint>>");
    qRegisterMetaType<AVFrame *>("AVFrame*");
    m_composer.setCursor(QPixmap(QStringLiteral(":/assets/images/arrow_cursor.png")));

    if (useX11Grab()) {
        m_source = Source::X11Grab;
        avformat_network_init();
        avdevice_register_all();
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
    connect(m_encoder, &ScreenshotEncoder::recordingInterrupted, this, &NativeScreenRecorder::recordingInterrupted);
    connect(m_encoder, &ScreenshotEncoder::finished, this, &NativeScreenRecorder::onEncoderFinished);
    connect(m_encoder, &ScreenshotEncoder::error, this, [](const QString &text) {
        auto *dialog = new InfoDialog(Globals::instance().mainWindow());
        dialog->setText(text);
        dialog->show();
    });
    // The capture thread hears of the mouse and of the frame only while it
    // captures, so that nothing piles up for it in between.
    connect(m_captureThread, &QThread::finished, this, [this] {
        for (const QMetaObject::Connection &connection : qAsConst(m_captureConnections))
            disconnect(connection);
        m_captureConnections.clear();
    });
}

NativeScreenRecorder::~NativeScreenRecorder()
{
    stopRecording();
    m_captureThread->wait();
    if (m_encoderThread->isRunning()) {
        // Let the end marker and the encoder's stop run before leaving.
        QMetaObject::invokeMethod(m_encoderContext, [] {}, Qt::BlockingQueuedConnection);
        m_encoderThread->quit();
        m_encoderThread->wait();
    }
    delete m_captureInbox;
    delete m_encoderContext;
    delete m_encoder;
    closeInput();
}

QString NativeScreenRecorder::outputFileName() const
{
    return m_encoder->outputFileName();
}

bool NativeScreenRecorder::capturing() const
{
    return m_captureThread->isRunning() && m_startTime >= 0;
}

bool NativeScreenRecorder::startRecording(const QRect &rect, const QString &fileName, int *errorCode, double dpr)
{
    if (m_captureThread->isRunning() || m_arming) {
        qWarning() << "NativeScreenRecorder::startRecording while recording";
        return false;
    }
    Settings *settings = Globals::instance().settings();
    m_fps = settings->videorecMaxFPS();
    m_frameCounter = 0;
    m_releaseFrameIndex = -1;
    m_pressFrameIndex = -1;
    m_mouseDown = false;
    m_clicks.clear();
    m_lastClicks.clear();
    m_dpr = dpr;
    m_stop = 0;
    m_latestTs = 0;
    m_startTime = -1;
    m_inFlight = 0;
    m_droppedInFlight = 0;
    m_discardFile = false;
    m_rect = rect;
    m_wholeDesktop = Globals::instance().allowMovingVideorecFrame();
    m_desktop = virtualDesktopGeometry();

    if (m_source == Source::X11Grab) {
        const QRect area = m_wholeDesktop ? m_desktop : rect.translated(m_desktop.topLeft());
        if (!openX11Grab(area))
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
    recording.desktop = m_desktop;
    recording.scaler = m_scaler;
    m_composer.begin(recording);

    const QSize size(roundHalfAway(rect.width() * dpr), roundHalfAway(rect.height() * dpr));
    if (!m_encoder->start(size, fileName, m_fps, errorCode, false)) {
        closeInput();
        return false;
    }

    // Capture begins when the capture window next paints its frame.
    m_arming = new QObject(this);
    QObject *window = parent();
    if (window && window->metaObject()->indexOfSignal("framePainted(QRect)") >= 0) {
        connect(window, SIGNAL(framePainted(QRect)), m_arming, SLOT(deleteLater()));
    } else {
        qWarning() << "NativeScreenRecorder::startRecording without a frame to follow, capturing at once";
        QMetaObject::invokeMethod(m_arming, &QObject::deleteLater, Qt::QueuedConnection);
    }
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

bool NativeScreenRecorder::openX11Grab(const QRect &area)
{
    AVDictionary *options = nullptr;
    av_dict_set(&options, "framerate", QByteArray::number(m_fps).constData(), 0);
    av_dict_set(&options, "video_size", QStringLiteral("%1x%2").arg(area.width()).arg(area.height()).toUtf8(), 0);
    av_dict_set(&options, "grab_x", QByteArray::number(area.left()).constData(), 0);
    av_dict_set(&options, "grab_y", QByteArray::number(area.top()).constData(), 0);
    av_dict_set(&options, "draw_mouse", "0", 0);
    const AVInputFormat *format = av_find_input_format("x11grab");
    m_input = avformat_alloc_context();
    int result = m_input ? avformat_open_input(&m_input, nullptr, const_cast<AVInputFormat *>(format), &options)
                         : AVERROR(ENOMEM);
    av_dict_free(&options);
    if (result != 0) {
        printf("Couldn't open input stream. %s\n", qPrintable(avErrorText(result)));
        fflush(stdout);
        m_input = nullptr; // freed by the failed open
        return false;
    }
    auto fail = [this](const char *line) {
        printf("%s\n", line);
        fflush(stdout);
        closeInput();
        return false;
    };
    if (avformat_find_stream_info(m_input, nullptr) < 0)
        return fail("Couldn't find stream information.");
    m_videoStream = -1;
    for (unsigned i = 0; i < m_input->nb_streams; ++i) {
        if (m_input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            m_videoStream = int(i);
            break;
        }
    }
    if (m_videoStream < 0)
        return fail("Didn't find a video stream.");
    const AVCodecParameters *parameters = m_input->streams[m_videoStream]->codecpar;
    const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return fail("Codec not found.");
    m_decoder = avcodec_alloc_context3(codec);
    if (!m_decoder || avcodec_parameters_to_context(m_decoder, parameters) < 0
        || avcodec_open2(m_decoder, codec, nullptr) < 0)
        return fail("Could not open codec.");
    if (m_decoder->pix_fmt != AV_PIX_FMT_BGR0) {
        const int width = roundHalfAway(area.width() * m_dpr);
        const int height = roundHalfAway(area.height() * m_dpr);
        qInfo() << "setting up sws rescaler" << QSize(width, height) << ", dpr" << m_dpr << ","
                << av_get_pix_fmt_name(m_decoder->pix_fmt) << "->" << "bgr0";
        m_scaler = sws_getContext(width, height, m_decoder->pix_fmt, width, height, AV_PIX_FMT_BGR0,
                                  SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_scaler)
            return fail("Could not open codec.");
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
    if (QObject *window = parent(); window && window->metaObject()->indexOfSignal("framePainted(QRect)") >= 0)
        m_captureConnections << connect(window, SIGNAL(framePainted(QRect)), this, SLOT(onFramePainted(QRect)));
    m_captureThread->start();
}

void NativeScreenRecorder::closeInput()
{
    if (m_input)
        avformat_close_input(&m_input);
    avcodec_free_context(&m_decoder);
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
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

void NativeScreenRecorder::noteStartTime(qint64 now)
{
    if (m_startTime >= 0)
        return;
    m_startTime = now;
    m_composer.setStartTime(now);
    m_encoder->setStartTime(now);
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
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    emit recordingStarted();
    bool accessActionSent = false;
    while (!m_stop && m_input && packet && frame) {
        QCoreApplication::processEvents();
        const int result = av_read_frame(m_input, packet);
        if (result == AVERROR(EAGAIN)) {
            QThread::msleep(1);
            continue;
        }
        if (result < 0) {
            qWarning() << "NativeScreenRecorder:: av_read_frame error" << result << avErrorText(result);
            if (result == AVERROR(EACCES) && !accessActionSent) {
                // The display refuses the grab: let the capture action tell
                // the user once; reading on would only fail again.
                accessActionSent = true;
                qInfo() << "videoRecordAction->triggered true";
                if (GlobalActions *actions = Globals::instance().actions()) {
                    QMetaObject::invokeMethod(actions->captureVideoAction(), "triggered", Qt::QueuedConnection,
                                              Q_ARG(bool, true));
                }
            }
            break;
        }
        if (packet->stream_index != m_videoStream) {
            av_packet_unref(packet);
            continue;
        }
        if (avcodec_send_packet(m_decoder, packet) < 0) {
            av_packet_unref(packet);
            break;
        }
        for (;;) {
            const int decoded = avcodec_receive_frame(m_decoder, frame);
            if (decoded == AVERROR(EAGAIN) || decoded == AVERROR_EOF)
                break;
            if (decoded < 0) {
                printf("Decode Error. %i: %s\n", decoded, qPrintable(avErrorText(decoded)));
                fflush(stdout);
                break;
            }
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            noteStartTime(now);
            FrameData data;
            data.ts = now - m_startTime;
            fillFrameData(data);
            data.avFrame = frame;
            sendFrame(data);
            frame = av_frame_alloc();
            if (!frame)
                break;
        }
        av_packet_unref(packet);
    }
    sendEndMarker();
    av_frame_free(&frame);
    av_packet_free(&packet);
}

void NativeScreenRecorder::pollingLoop()
{
    const int period = 1000 / qMax(1, m_fps);
    QElapsedTimer timer;
    while (!m_stop) {
        QCoreApplication::processEvents();
        timer.restart();
        const QPixmap pixmap = videorecImpl(m_rect);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        noteStartTime(now);
        FrameData data;
        data.ts = now - m_startTime;
        fillFrameData(data);
        data.image = pixmap.toImage();
        if (data.image.isNull()) {
            // A grab that gave nothing must not end the recording.
            data.image = QImage(QSize(roundHalfAway(m_rect.width() * m_dpr), roundHalfAway(m_rect.height() * m_dpr)),
                                QImage::Format_RGB32);
            data.image.fill(Qt::black);
        }
        sendFrame(data);
        const qint64 rest = period - timer.elapsed();
        if (rest > 0)
            QThread::msleep(quint64(rest));
    }
    m_grabber.reset();
    sendEndMarker();
}

void NativeScreenRecorder::sendFrame(FrameData &frame)
{
    if (m_inFlight.load() >= maxFramesInFlight) {
        // The encoder is behind: keep memory bounded.
        ++m_droppedInFlight;
        av_frame_free(&frame.avFrame);
        return;
    }
    ++m_inFlight;
    emit newCapturedImage(frame);
}

void NativeScreenRecorder::sendEndMarker()
{
    ++m_inFlight;
    emit newCapturedImage(FrameData());
}

void NativeScreenRecorder::fillFrameData(FrameData &frame)
{
    m_latestTs = frame.ts;
    frame.frameIndex = m_frameCounter++;
    frame.pressFrameIndex = m_pressFrameIndex;
    frame.releaseFrameIndex = m_releaseFrameIndex;
    frame.rect = m_rect;
    if (!m_clicks.isEmpty())
        m_lastClicks = m_clicks;
    frame.clicks = m_lastClicks;
    frame.mouseDown = m_mouseDown;
    for (auto it = m_clicks.begin(); it != m_clicks.end();) {
        if (isRippleFinished(m_fps, m_latestTs - it->first))
            it = m_clicks.erase(it);
        else
            ++it;
    }
    frame.cursorPos = cursorPosition() - m_desktop.topLeft() - m_rect.topLeft() - QPoint(2, 2);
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
        return m_screen->grabWindow(WId(m_desktopWindow), rect.x(), rect.y(), rect.width(), rect.height());
    }
    pixmap = QPixmap(rect.size());
    pixmap.fill(Qt::black);
    return pixmap;
}

void NativeScreenRecorder::onMousePressed()
{
    if (!capturing())
        return;
    const QPoint p = cursorPosition() - m_desktop.topLeft();
    if (!m_rect.contains(p))
        return;
    m_mouseDown = true;
    m_pressFrameIndex = m_frameCounter;
    m_clicks.append({m_latestTs, p});
}

void NativeScreenRecorder::onMouseReleased()
{
    if (!capturing())
        return;
    m_mouseDown = false;
    m_releaseFrameIndex = m_frameCounter;
}

void NativeScreenRecorder::onFramePainted(const QRect &framePainted)
{
    // Runs on the GUI thread; the rectangle reaches the capture thread
    // through its inbox.
    QMetaObject::invokeMethod(m_captureInbox, [this, framePainted] {
        if (capturing())
            m_rect = framePainted;
    });
}

void NativeScreenRecorder::processFrame(FrameData frameData)
{
    --m_inFlight;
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
        m_encoder->encode(ts, image);
}
