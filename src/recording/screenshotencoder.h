#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

class MicrophoneBackend;
class MicrophoneTrack;
class MuxerGate;
class PacketBuffer;
class PacketRateMeter;
class QThread;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

// Turns time-stamped images into an H.264 MP4 file, optionally with an AAC
// microphone track. In direct mode every packet goes to the file at once;
// in buffer mode the packets of the last couple of minutes are kept in
// memory and written only by writeBufferedPackets().
//
// The object lives on its owner's encoder thread; encode() and stop() may
// be called from any thread and hop onto it.
class ScreenshotEncoder : public QObject
{
    Q_OBJECT

public:
    explicit ScreenshotEncoder(QObject *parent = nullptr);
    ~ScreenshotEncoder() override;

    // Opens the file and the encoders for images of `size` (rounded down to
    // even numbers). On failure stores the libav code in *errorCode.
    bool start(const QSize &size, const QString &fileName, int fps, int *errorCode = nullptr,
               bool bufferMode = false);
    // ts: milliseconds from the first frame. On the encoder's thread the
    // picture is encoded at once and let go as soon as it is converted,
    // before the encoding itself: a device frame (x11grab's shared memory)
    // is free again while the encoder works.
    void encode(qint64 ts, QImage image);
    void stop();
    QString outputFileName() const { return m_fileName; }
    // Milliseconds since the epoch of the first frame; the microphone track
    // starts with it.
    void setStartTime(qint64 startTime);
    // The encoder's threads for frames of width x height.
    static int encoderThreads(int width, int height);

    // Buffer mode: writes the buffered packets from the first key frame on,
    // on the encoder thread (a call from another thread waits for it).
    // False when there is nothing worth writing or a write failed.
    bool writeBufferedPackets();
    // The same for the GUI thread: returns at once, the result comes as
    // bufferedPacketsWritten.
    void requestWriteBufferedPackets();

    // Where the microphone is read from (Qt's audio inputs by default).
    void setMicrophoneBackend(std::shared_ptr<MicrophoneBackend> backend);
    // The packet-rate statistics of buffer mode (the process-wide ones by
    // default).
    void setPacketRateMeter(PacketRateMeter *meter);
    // The packet buffer; read it on the encoder thread only.
    const PacketBuffer &packetBuffer() const { return *m_buffer; }

    // Encodes one image (or drains the encoder with none) on the encoder
    // thread; reached through encode().
    void encodeImage(qint64 ts, QImage image);
    void stopInternal();

signals:
    void encodeRequest(qlonglong ts, QImage img);
    void frameEncoded(qlonglong pts);
    void stopRequest();
    void recordingInterrupted();
    // The recording ended: `complete` tells whether the file is whole and
    // closed; `reason` says what went wrong when it is not.
    void finished(bool complete, const QString &reason);
    void restart();
    void error(QString error);
    // failed: a write went wrong (else there was not enough to write yet).
    void bufferedPacketsWritten(bool written, bool failed);

private:
    bool startVideo(const QSize &size, int *code);
    QString chooseMicrophone() const;
    int failStart(int code);
    // The image as the codec's YUV picture (owned by the encoder); null on failure.
    AVFrame *convert(const QImage &image);
    int encodeInternal(AVFrame *frame);
    int handlePacket(AVPacket *packet);
    bool writeBufferedPacketsInternal();
    void startMicrophoneThread();
    void stopMicrophoneThread();
    void reapMicrophoneThread();
    void noteFailure(const QString &what, int code);
    void freeContexts();

    AVCodecContext *m_codec = nullptr;
    AVFormatContext *m_format = nullptr;
    AVStream *m_stream = nullptr;
    SwsContext *m_scaler = nullptr;
    AVFrame *m_picture = nullptr; // the YUV picture handed to the codec, reused
    std::shared_ptr<MuxerGate> m_gate;

    QString m_fileName;
    QString m_mark; // marks the direct recording while it is written
    int m_fps = 0;
    bool m_bufferMode = false;
    bool m_packetsWritten = false;
    std::unique_ptr<PacketBuffer> m_buffer;
    PacketRateMeter *m_rateMeter;

    qint64 m_frameCounter = 0;
    qint64 m_lastInputPts = -1;
    qint64 m_lastPacketDts = 0;
    const qint64 m_restartLimit;
    std::atomic<qint64> m_startTime {-1};
    std::atomic<bool> m_stop {false};
    // Why the file will not be complete; empty while all went well.
    QString m_failure;

    std::shared_ptr<MicrophoneBackend> m_microphoneBackend;
    std::shared_ptr<MicrophoneTrack> m_microphone;
    // Joined and deleted by the encoder, never from another thread's event
    // loop: a thread object that went while a stop waited on it hung the
    // stop.
    std::unique_ptr<QThread> m_microphoneThread;
};
