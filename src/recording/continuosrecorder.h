#pragma once

#include "platform/pipewire/waylandcapture.h"
#include "recording/capturetrack.h"
#include "recording/framecomposer.h"
#include "recording/typedkeyscaption.h"
#include "recording/x11grabinput.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <atomic>
#include <memory>

class QThread;
class ScreenshotEncoder;

// Records the usable desktop, or a picked region, all the time in the
// background into its encoder's in-memory ring of the last couple of
// minutes; a save writes that recent past to the file given at start, after
// which the recorder stops and deletes itself. It lives on a thread of its
// own, captures on an input thread and composes and encodes on an encoder
// thread.
class ContinuosRecorder : public QObject
{
    Q_OBJECT

public:
    using FrameData = RecorderFrameData;
    enum SaveResult { Saved, NothingToSave, SaveFailed };
    Q_ENUM(SaveResult)

    explicit ContinuosRecorder(QObject *parent = nullptr, FrameComposer::Clock clock = {});
    ~ContinuosRecorder() override;

    // region: relative to the desktop's top-left corner; null for the
    // usable desktop. False when the input or the encoder cannot start (the
    // encoder's code in *errorCode).
    bool startRecording(const QString &fileName, int *errorCode, const QRect &region, double dpr);
    // Does nothing unless the input thread runs. Called from another thread
    // than the recorder's, it runs on the recorder's thread soon after.
    void stopRecording();
    // Deletes the recorder soon after, on the thread that made it, where its
    // owner uses it: a call of the owner's cannot meet it half destroyed.
    // Callable from any thread; the recorder ends this way by itself once
    // its encoder has finished or was interrupted.
    void endLater();
    // Writes the buffered packets to the file, waiting for the encoder
    // thread; true when written.
    bool writeBufferedPackets();
    // The same without waiting: the outcome comes as saveFinished, and a
    // saved recording stops.
    void save();
    QString avErrorText(int code) const;

    // Set when the screens changed on a Wayland session: the next stop
    // releases the capture binding.
    bool screensChanged = false;

    QRect region() const { return m_track.rect(); }
    bool usesX11Grab() const { return m_x11Grab; }
    ScreenshotEncoder *encoder() const { return m_encoder; }

signals:
    void inputEOF();
    void restart();
    void newCapturedImage(ContinuosRecorder::FrameData frameData);
    void recordStarted();
    void saveFinished(ContinuosRecorder::SaveResult result);

public slots:
    void onMousePressed();
    void onMouseReleased();
    void inputLoop();
    void processFrame(ContinuosRecorder::FrameData frameData);

private:
    bool capturing() const;
    void x11GrabLoop();
    void pollingLoop();
    QPixmap videorecImpl(const QRect &rect);
    void releaseBinding();
    void sendFrame(FrameData &frame);

    QThread *m_homeThread = nullptr; // the thread that made the recorder
    QThread *m_ownThread = nullptr;
    QThread *m_inputThread = nullptr;
    QThread *m_encoderThread = nullptr;
    QObject *m_inputContext = nullptr; // lives in the input thread
    QObject *m_encoderContext = nullptr; // lives in the encoder thread
    ScreenshotEncoder *m_encoder = nullptr;
    FrameComposer m_composer;
    TypedKeysCaption m_caption;
    bool m_captionSubscribed = false;

    bool m_x11Grab = false;
    std::atomic<int> m_stop {0};
    int m_fps = 30;
    double m_dpr = 1.0;
    // Input thread only (set by startRecording before it starts).
    CaptureTrack m_track;
    FrameHandOver m_handOver;
    X11GrabInput m_input;

    // The binding is touched on the GUI thread only; the input thread grabs
    // through its grabber.
    QPointer<WaylandCapture> m_binding;
    std::shared_ptr<WaylandCapture::Grabber> m_grabber;
};

// Logs the top-level boxes of an MP4 file and those inside its container
// boxes ("MP4: found %2 atom, %3B"); opens the file read-only. True always.
bool logMp4Atoms(const QString &path);
