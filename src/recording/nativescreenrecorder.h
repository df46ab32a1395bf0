#pragma once

#include "platform/pipewire/waylandcapture.h"
#include "recording/capturetrack.h"
#include "recording/framecomposer.h"
#include "recording/x11grabinput.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>

#include <atomic>
#include <memory>

class QScreen;
class QThread;
class ScreenshotEncoder;

// Records a rectangle of the desktop into an MP4 file while the capture
// window shows the recording frame. A capture thread per recording collects
// frames from the x11grab device, the Wayland capture plug-in or screen grabs;
// the encoder thread, which lives as long as the recorder, composes them
// (cursor, click ripples) and encodes them. The capture window's painted
// frames reach onFramePainted (its owner connects them): the first starts
// the capture, each moves the rectangle.
class NativeScreenRecorder : public QObject
{
    Q_OBJECT

public:
    using FrameData = RecorderFrameData;
    enum class Source { X11Grab, Plugin, Screen };

    // How many captured frames may wait for the encoder at a time; further
    // ones are dropped and counted.
    static constexpr int maxFramesInFlight = FrameHandOver::limit;

    explicit NativeScreenRecorder(QObject *parent = nullptr);
    ~NativeScreenRecorder() override;

    // rect: relative to the desktop's top-left corner, in logical pixels.
    // False when the source or the encoder cannot start (the encoder's code
    // in *errorCode).
    bool startRecording(const QRect &rect, const QString &fileName, int *errorCode, double dpr);
    void stopRecording();
    QString outputFileName() const;

    Source source() const { return m_source; }
    // Frames dropped because the encoder fell behind, this recording.
    qint64 droppedInFlight() const { return m_handOver.dropped(); }
    // Frames the composer left out, this recording: the first few and the
    // late ones.
    qint64 skippedFrames() const { return m_composer.skippedFrames(); }
    // x11grab: grabs that began while the frame before still held its
    // picture (see X11GrabInput::readUntil).
    qint64 grabsWithPictureHeld() const { return m_input.grabsWithPictureHeld(); }
    ScreenshotEncoder *encoder() const { return m_encoder; }
    // Whether a recording waits for its first painted frame before it
    // captures (the default) or captures at once, with no frame to follow.
    void setFollowsFrame(bool follows) { m_followsFrame = follows; }

signals:
    void recordingStarted();
    void recordingInterrupted();
    void inputEOF();
    void recordingFinished(bool complete, const QString &reason);
    void newCapturedImage(NativeScreenRecorder::FrameData frameData);
    void aboutToStartCapture();
    // The encoder met an error the user is to be told of (a microphone that
    // failed, for one); the owner shows it.
    void encoderError(const QString &text);

public slots:
    void onFramePainted(const QRect &framePainted);
    void onMousePressed();
    void onMouseReleased();
    void inputLoop();
    void processFrame(NativeScreenRecorder::FrameData frameData);

private:
    void startCapture();
    void closeInput();
    void x11GrabLoop();
    void pollingLoop();
    void sendFrame(FrameData &frame);
    void sendEndMarker();
    QPixmap videorecImpl(const QRect &rect);
    void onEncoderFinished(bool complete, const QString &reason);
    bool capturing() const;

    Source m_source = Source::Screen;
    QThread *m_captureThread = nullptr;
    QThread *m_encoderThread = nullptr;
    QObject *m_captureInbox = nullptr; // lives in the capture thread
    QObject *m_encoderContext = nullptr; // lives in the encoder thread
    QObject *m_arming = nullptr; // waits for the first painted frame
    QList<QMetaObject::Connection> m_captureConnections;
    bool m_followsFrame = true;
    // Painted frames move the rectangle: set while the capture thread runs.
    bool m_followingFrames = false;
    ScreenshotEncoder *m_encoder = nullptr;
    FrameComposer m_composer;

    std::atomic<int> m_stop {0};
    FrameHandOver m_handOver;
    bool m_discardFile = false;

    // Capture thread only (set by startRecording before the thread starts).
    CaptureTrack m_track;
    bool m_wholeDesktop = false;
    int m_fps = 30;
    double m_dpr = 1.0;

    // Opened on the GUI thread, read on the capture thread, closed on the
    // encoder thread after the end marker.
    X11GrabInput m_input;

    // The binding is touched on the GUI thread only; the capture thread
    // grabs through its grabber, set before the thread starts and dropped
    // after it ended.
    QPointer<WaylandCapture> m_plugin;
    std::shared_ptr<WaylandCapture::Grabber> m_grabber;
    QPointer<QScreen> m_screen;
    quintptr m_desktopWindow = 0;
};
