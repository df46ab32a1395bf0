#pragma once

#include "platform/media/pcmformat.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class MicrophoneBackend;
class MuxerGate;
class PcmSource;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVAudioFifo;
struct SwrContext;

// The AAC track of one recording: the stream is added on the encoder
// thread before the header is written, and run() is the body of the
// microphone thread, which reads PCM from the device, resamples it,
// encodes it and writes the packets through the shared gate. The thread
// holds the track by shared pointer, so a thread that outlives its
// encoder's wait still finds everything it uses.
class MicrophoneTrack
{
public:
    using ErrorSink = std::function<void(const QString &)>;

    MicrophoneTrack(std::shared_ptr<MicrophoneBackend> backend, const QString &device,
                    const PcmFormat &format);
    ~MicrophoneTrack();
    MicrophoneTrack(const MicrophoneTrack &) = delete;
    MicrophoneTrack &operator=(const MicrophoneTrack &) = delete;

    // Adds the AAC stream to the file; false (logged) leaves the recording
    // without sound.
    bool addStream(AVFormatContext *context);
    // Where packets go and where messages for the user go (the sink is
    // called on the microphone thread).
    void setGate(std::shared_ptr<MuxerGate> gate);
    // The stream's time base as the header left it.
    void setStreamTimeBase(int num, int den);
    void setErrorSink(ErrorSink sink);
    void clearErrorSink();

    void run();
    int streamIndex() const { return m_streamIndex; }

    // The AAC encoder's own options the track sets (name, value), and the
    // same as arguments of the ffmpeg program.
    static QList<std::pair<QByteArray, QByteArray>> encoderOptions();
    static QStringList encoderOptionArguments();

    std::atomic<bool> stopRequested {false};
    std::atomic<bool> videoStarted {false};

private:
    bool setUp(PcmSource &source);
    void encodeChunk(const uint8_t *input, int inputSamples);
    bool reserveConverted(int samples);
    void freeConverted();
    void sendFrames(bool flush);
    void receivePackets();
    void report(const QString &message);

    std::shared_ptr<MicrophoneBackend> m_backend;
    QString m_device;
    PcmFormat m_format;
    std::shared_ptr<MuxerGate> m_gate;
    QMutex m_sinkMutex;
    ErrorSink m_sink;

    AVCodecContext *m_codec = nullptr;
    int m_streamIndex = -1;
    int m_streamTimeBaseNum = 1;
    int m_streamTimeBaseDen = 1;
    SwrContext *m_resampler = nullptr;
    AVAudioFifo *m_fifo = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    uint8_t **m_converted = nullptr;
    int m_convertedSamples = 0;
    qint64 m_samples = 0;
};
