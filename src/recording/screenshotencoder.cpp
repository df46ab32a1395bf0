#include "screenshotencoder.h"

#include "libavsupport.h"
#include "microphonebackend.h"
#include "microphonetrack.h"
#include "muxergate.h"
#include "packetbuffer.h"
#include "recordingmarks.h"
#include "yuvconvert.h"

#include "core/globals.h"
#include "core/settings.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <limits>

namespace {

const char *const kEncoderName = "libx264";
const char *const kDescription = "Screen recording made with Tavo";
const char *const kFragmentFlags = "frag_keyframe+empty_moov+default_base_moof";
// libx264 encodes each frame in slices, one per thread (zerolatency), and
// keeps about 2 MiB of working state per thread at 1080p. A thread per half
// of a 1080p frame's pixels keeps an encoding well inside a frame period:
// two for 1080p, four from 1440p on, one at 720p.
constexpr int kMaxEncoderThreads = 4;
constexpr qint64 kPixelsPerEncoderThread = 1920 * 1080 / 2;
// How long a stop waits for the microphone thread.
constexpr unsigned long kMicrophoneJoinMs = 2000;

void setCodecOption(AVCodecContext *codec, const char *name, const char *value)
{
    const int result = av_opt_set(codec->priv_data, name, value, 0);
    if (result < 0)
        qWarning() << "can't set" << name << value << "," << avErrorText(result);
}

int evenDimension(int value)
{
    return qMax(2, value & ~1);
}

} // namespace

ScreenshotEncoder::ScreenshotEncoder(QObject *parent)
    : QObject(parent)
    , m_buffer(std::make_unique<PacketBuffer>())
    , m_rateMeter(&PacketRateMeter::shared())
    , m_restartLimit(std::numeric_limits<qint64>::max() / 10)
    , m_microphoneBackend(std::make_shared<QtMicrophoneBackend>())
{
    connect(this, &ScreenshotEncoder::stopRequest, this, &ScreenshotEncoder::stopInternal);
}

ScreenshotEncoder::~ScreenshotEncoder()
{
    stopMicrophoneThread();
    if (m_microphoneThread && !m_microphoneThread->wait(kMicrophoneJoinMs)) {
        // Stuck in the sound device: it holds everything it uses, and
        // deleting a running thread would end the process. Nothing waits on
        // it any more, so it may go once it has ended.
        qWarning() << "ScreenshotEncoder: the microphone thread is still running; left to end";
        QThread *thread = m_microphoneThread.release();
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        if (thread->isFinished())
            delete thread;
    }
    freeContexts();
}

void ScreenshotEncoder::setMicrophoneBackend(std::shared_ptr<MicrophoneBackend> backend)
{
    m_microphoneBackend = std::move(backend);
}

void ScreenshotEncoder::setPacketRateMeter(PacketRateMeter *meter)
{
    m_rateMeter = meter ? meter : &PacketRateMeter::shared();
}

QString ScreenshotEncoder::chooseMicrophone() const
{
    Settings *settings = Globals::instance().settings();
    if (!settings->useAudioDevice() || !m_microphoneBackend)
        return QString();
    if (m_microphoneThread && m_microphoneThread->isRunning())
        return QString();
    const MicrophoneBackend &backend = *m_microphoneBackend;
    const PcmFormat format = backend.recordingFormat();
    const QString stored = settings->lastAudioDevice();
    if (!stored.isEmpty()) {
        const QStringList devices = backend.inputDevices();
        for (const QString &device : devices)
            if (device == stored && backend.isFormatSupported(device, format))
                return device;
        qInfo() << "ScreenshotEncoder::start microphone" << stored
                << "is not there, trying the default input";
    }
    const QString fallback = backend.defaultInputDevice();
    if (!fallback.isEmpty() && backend.isFormatSupported(fallback, format))
        return fallback;
    return QString();
}

bool ScreenshotEncoder::start(const QSize &size, const QString &fileName, int fps, int *errorCode,
                              bool bufferMode)
{
    if (m_codec || m_format) {
        qWarning() << "ScreenshotEncoder::start while recording" << m_fileName;
        if (errorCode)
            *errorCode = AVERROR(EBUSY);
        return false;
    }
    // Here, not with the encoder: the capture window makes one at every
    // start, and the log callback would load FFmpeg for a program that
    // never records.
    installLibavLogCallback();
    m_bufferMode = bufferMode;
    m_fps = qMax(1, fps);
    m_lastPacketDts = std::numeric_limits<qint64>::min() + 1;
    m_frameCounter = 0;
    m_startTime = -1;
    m_lastInputPts = -1;
    m_failure.clear();
    m_stop = false;

    if (Globals::instance().settings()->allowHardwareAcceleratedVideoEncoding())
        qInfo() << "ScreenshotEncoder::start no hardware encoder is offered here, using"
                << kEncoderName;
    const AVCodec *codec = avcodec_find_encoder_by_name(kEncoderName);
    if (codec)
        qDebug() << "codec" << codec->id << "is" << kEncoderName;

    const QString microphone = bufferMode ? QString() : chooseMicrophone();
    const QByteArray localName = QFile::encodeName(fileName);
    bool fileOpened = false;
    auto fail = [&](int code) {
        qWarning() << "ScreenshotEncoder::start error" << code << ":" << avErrorText(code);
        freeContexts();
        std::atomic_store(&m_microphone, std::shared_ptr<MicrophoneTrack>());
        if (fileOpened)
            QFile::remove(fileName);
        RecordingMarks::unmark(m_mark);
        m_mark.clear();
        if (errorCode)
            *errorCode = code;
        return false;
    };

    int result = avformat_alloc_output_context2(&m_format, nullptr, nullptr, localName.constData());
    if (result < 0 || !m_format) {
        qWarning() << "ScreenshotEncoder::start can't allocate output format context";
        return fail(result < 0 ? result : AVERROR(EINVAL));
    }
    m_stream = avformat_new_stream(m_format, nullptr);
    m_codec = avcodec_alloc_context3(codec);
    if (!m_stream || !m_codec)
        return fail(AVERROR(ENOMEM));
    m_stream->time_base = AVRational {1, 1000};
    m_stream->sample_aspect_ratio = AVRational {1, 1};
    m_stream->id = int(m_format->nb_streams) - 1;

    m_codec->width = evenDimension(size.width());
    m_codec->height = evenDimension(size.height());
    m_codec->sample_aspect_ratio = AVRational {1, 1};
    m_codec->time_base = m_stream->time_base;
    m_codec->framerate = AVRational {m_fps, 1};
    m_codec->gop_size = m_fps;
    m_codec->keyint_min = m_fps;
    m_codec->pix_fmt = AV_PIX_FMT_YUV420P;
    m_codec->refs = 3;
    m_codec->me_range = 16;
    m_codec->trellis = 1;
    m_codec->max_b_frames = 3;
    m_codec->thread_count = encoderThreads(m_codec->width, m_codec->height);

    // Written as it is captured: a fragment per group of pictures (a
    // second), each on the disk once it is complete, so a recording whose
    // program dies (killed, a crash, the power) keeps what was captured up to
    // its last second, where a file with its index at the end would keep
    // nothing that plays. Buffered packets are all written at the stop, in
    // one go: there the index goes first.
    const char *const movFlags = bufferMode ? "faststart" : kFragmentFlags;
    AVDictionary *muxerOptions = nullptr;
    result = av_dict_set(&muxerOptions, "movflags", movFlags, 0);
    if (result < 0)
        qWarning() << "can't set format"
                   << "movflags" << movFlags << "," << avErrorText(result);
    if (!bufferMode)
        m_format->flush_packets = 1;
    if (codec) {
        setCodecOption(m_codec, "profile", "main");
        setCodecOption(m_codec, "preset", "superfast");
        setCodecOption(m_codec, "tune", "zerolatency");
        setCodecOption(m_codec, "b_strategy", "1");
        setCodecOption(m_codec, "direct-pred", "1");
        setCodecOption(m_codec, "rc-lookahead", "40");
    }
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    result = avcodec_open2(m_codec, codec, nullptr);
    if (result < 0) {
        qWarning() << "ScreenshotEncoder::start can't open codec";
        av_dict_free(&muxerOptions);
        return fail(result);
    }
    result = avcodec_parameters_from_context(m_stream->codecpar, m_codec);
    if (result < 0) {
        qWarning() << "ScreenshotEncoder::start can't get codec parameters from context";
        av_dict_free(&muxerOptions);
        return fail(result);
    }

    qInfo() << "ScreenshotEncoder::start setting up sws rescaler" << size << ","
            << "bgr0"
            << "->"
            << "yuv420p";
    m_scaler = sws_getContext(m_codec->width, m_codec->height, AV_PIX_FMT_BGR0, m_codec->width,
                              m_codec->height, AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr,
                              nullptr, nullptr);
    if (!m_scaler) {
        qWarning() << "ScreenshotEncoder::start failed to allocate sws context, code" << result;
        av_dict_free(&muxerOptions);
        return fail(AVERROR(ENOMEM));
    }

    m_fileName = fileName;
    if (!microphone.isEmpty()) {
        auto track = std::make_shared<MicrophoneTrack>(m_microphoneBackend, microphone,
                                                       m_microphoneBackend->recordingFormat());
        if (track->addStream(m_format))
            std::atomic_store(&m_microphone, track);
    }
    qDebug() << "ScreenshotEncoder::start useAudio" << bool(m_microphone);

    // A direct recording is marked before its first byte, so that the next
    // start finishes or removes it if this program ends while it records.
    if (!bufferMode)
        m_mark = RecordingMarks().mark(fileName);
    // "file:" keeps a colon in a folder name from being read as a protocol.
    result = avio_open(&m_format->pb, QByteArray("file:" + localName).constData(), AVIO_FLAG_WRITE);
    if (result < 0) {
        qWarning() << "ScreenshotEncoder::start can't open file" << fileName;
        av_dict_free(&muxerOptions);
        return fail(result);
    }
    fileOpened = true;
    result = avformat_init_output(m_format, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (result < 0) {
        qWarning() << "ScreenshotEncoder::start can't init output format context";
        return fail(result);
    }
    av_dict_set(&m_format->metadata, "description", kDescription, 0);
    const QByteArray date
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    av_dict_set(&m_format->metadata, "date", date.constData(), 0);
    result = avformat_write_header(m_format, nullptr);
    if (result < 0) {
        qWarning() << "ScreenshotEncoder::start can't open codec";
        return fail(result);
    }

    m_gate = std::make_shared<MuxerGate>(m_format);
    m_frameCounter = 0;
    if (m_microphone)
        startMicrophoneThread();
    return true;
}

void ScreenshotEncoder::encode(qint64 ts, QImage image)
{
    emit encodeRequest(ts, image);
    if (QThread::currentThread() == thread()) {
        encodeImage(ts, std::move(image));
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, ts, image]() mutable { encodeImage(ts, std::move(image)); },
        Qt::QueuedConnection);
}

void ScreenshotEncoder::stop()
{
    qDebug() << "ScreenshotEncoder::stop requested";
    m_stop = true;
    emit stopRequest();
}

int ScreenshotEncoder::encoderThreads(int width, int height)
{
    const qint64 pixels = qint64(width) * height;
    const int wanted = int((pixels + kPixelsPerEncoderThread - 1) / kPixelsPerEncoderThread);
    return qBound(1, qMin(wanted, QThread::idealThreadCount()), kMaxEncoderThreads);
}

void ScreenshotEncoder::setStartTime(qint64 startTime)
{
    m_startTime = startTime;
    if (const auto track = std::atomic_load(&m_microphone))
        track->videoStarted = true;
}

AVFrame *ScreenshotEncoder::convert(const QImage &source)
{
    if (source.isNull())
        return nullptr;
    const QImage image = source.format() == QImage::Format_RGB32
        ? source
        : source.convertToFormat(QImage::Format_RGB32);
    // One picture serves every frame: the encoder copies what it keeps, and
    // a reference it still holds gives a fresh buffer here.
    if (!m_picture) {
        m_picture = av_frame_alloc();
        if (m_picture) {
            m_picture->format = AV_PIX_FMT_YUV420P;
            m_picture->width = m_codec->width;
            m_picture->height = m_codec->height;
            if (av_frame_get_buffer(m_picture, 0) < 0)
                av_frame_free(&m_picture);
        }
    }
    if (!m_picture || av_frame_make_writable(m_picture) < 0) {
        qWarning() << "can't allocate AVFrame buffer";
        return nullptr;
    }
    if (image.width() == m_codec->width && image.height() == m_codec->height) {
        bgrxToYuv420p(image.constBits(), int(image.bytesPerLine()), image.width(), image.height(),
                      m_picture->data, m_picture->linesize);
        return m_picture;
    }
    // An image of another size than the recording's is scaled to it.
    m_scaler = sws_getCachedContext(m_scaler, image.width(), image.height(), AV_PIX_FMT_BGR0,
                                    m_codec->width, m_codec->height, AV_PIX_FMT_YUV420P,
                                    SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    int rows = 0;
    if (m_scaler) {
        const uint8_t *planes[1] = {image.constBits()};
        const int strides[1] = {int(image.bytesPerLine())};
        rows = sws_scale(m_scaler, planes, strides, 0, image.height(), m_picture->data,
                         m_picture->linesize);
    }
    if (rows < 1) {
        qWarning() << "ScreenshotEncoder::sws_scale returned" << rows << "img width"
                   << image.width() << "height" << image.height() << "encoder width"
                   << m_codec->width << "height" << m_codec->height;
        return nullptr;
    }
    return m_picture;
}

void ScreenshotEncoder::encodeImage(qint64 ts, QImage image)
{
    if (!m_codec) {
        if (!m_stop) {
            qWarning() << "ScreenshotEncoder::encodeInternal failed, encoder is null";
            emit recordingInterrupted();
        }
        return;
    }
    AVFrame *frame = convert(image);
    image = QImage();
    if (!frame) {
        qWarning() << "ScreenshotEncoder::encodeInternal returned null frame";
        emit recordingInterrupted();
        return;
    }
    frame->pts = ts;
    const int result = encodeInternal(frame);
    if (result != 0) {
        qWarning() << "ScreenshotEncoder::encodeInternal returned" << result;
        emit recordingInterrupted();
    }
}

int ScreenshotEncoder::encodeInternal(AVFrame *frame)
{
    if (!m_codec) {
        qWarning() << "ScreenshotEncoder::encodeInternal failed, encoder is null";
        return -1;
    }
    if (frame) {
        ++m_frameCounter;
        // A time stamp that does not move forward would give the file
        // packets out of order.
        if (m_lastInputPts != -1 && frame->pts <= m_lastInputPts) {
            qInfo() << "ScreenshotEncoder::encodeInternal input frame" << m_frameCounter << "pts"
                    << frame->pts << " duplicate, pict_type" << frame->pict_type << ", skipping";
            return 0;
        }
        m_lastInputPts = frame->pts;
    }
    int result = avcodec_send_frame(m_codec, frame);
    if (result < 0) {
        qWarning() << "ScreenshotEncoder::encodeInternal avcodec_send_frame failed with code"
                   << result << avErrorText(result);
        return result;
    }
    AVPacket *packet = av_packet_alloc();
    if (!packet)
        return AVERROR(ENOMEM);
    bool produced = false;
    for (;;) {
        result = avcodec_receive_packet(m_codec, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            if (frame && produced)
                emit frameEncoded(frame->pts);
            result = 0;
            break;
        }
        if (result < 0) {
            qWarning() << avErrorText(result);
            break;
        }
        produced = true;
        av_packet_rescale_ts(packet, m_codec->time_base, m_stream->time_base);
        packet->stream_index = m_stream->index;
        // The last picture keeps its time on screen only with a duration.
        if (packet->duration <= 0)
            packet->duration = av_rescale_q(1, AVRational {1, m_fps}, m_stream->time_base);
        if (packet->dts == m_lastPacketDts)
            qInfo() << "ScreenshotEncoder::encodeInternal non-monotonicaly increasing packet dts"
                    << packet->dts;
        if (packet->pts < packet->dts)
            packet->pts = packet->dts;
        m_lastPacketDts = packet->dts;
        result = handlePacket(packet);
        if (result < 0)
            break;
    }
    av_packet_free(&packet);
    return result;
}

int ScreenshotEncoder::handlePacket(AVPacket *packet)
{
    if (!m_bufferMode) {
        const int result = m_gate->write(packet);
        av_packet_unref(packet);
        if (result < 0) {
            qWarning()
                << "ScreenshotEncoder::encodeInternal av_interleaved_write_frame failed with code"
                << result << avErrorText(result);
            noteFailure(QStringLiteral("writing a packet"), result);
        }
        return result;
    }
    // Once the buffer was written, the file is complete up to that point.
    if (!m_packetsWritten) {
        m_buffer->trimToCapacity(m_rateMeter->capacity());
        if (m_rateMeter->count() && m_restartLimit < packet->dts)
            emit restart();
        m_buffer->append(packet);
    }
    av_packet_unref(packet);
    return 0;
}

bool ScreenshotEncoder::writeBufferedPackets()
{
    if (QThread::currentThread() == thread())
        return writeBufferedPacketsInternal();
    bool written = false;
    QMetaObject::invokeMethod(
        this, [this] { return writeBufferedPacketsInternal(); }, Qt::BlockingQueuedConnection,
        &written);
    return written;
}

void ScreenshotEncoder::requestWriteBufferedPackets()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            const bool written = writeBufferedPacketsInternal();
            emit bufferedPacketsWritten(written, !written && !m_failure.isEmpty());
        },
        Qt::QueuedConnection);
}

bool ScreenshotEncoder::writeBufferedPacketsInternal()
{
    if (!m_bufferMode || !m_format || !m_gate || m_buffer->isEmpty() || m_packetsWritten)
        return false;
    m_packetsWritten = true;
    const int key = m_buffer->firstKeyFrame();
    if (key < 0 || m_buffer->size() - key <= 9) {
        m_packetsWritten = false;
        return false;
    }
    for (int i = 0; i < key; ++i) {
        AVPacket *packet = m_buffer->takeFirst();
        av_packet_free(&packet);
    }
    const qint64 base = m_buffer->at(0)->pts;
    while (!m_buffer->isEmpty()) {
        AVPacket *packet = m_buffer->takeFirst();
        packet->pts -= base;
        packet->dts -= base;
        const int result = m_gate->write(packet);
        av_packet_free(&packet);
        if (result < 0) {
            qWarning() << "ScreenshotEncoder::writeBufferedPackets write failed with code" << result
                       << avErrorText(result);
            noteFailure(QStringLiteral("writing the buffered packets"), result);
            m_buffer->clear();
            return false;
        }
    }
    avio_flush(m_format->pb);
    if (m_format->pb->error < 0) {
        qWarning() << "ScreenshotEncoder::writeBufferedPackets flush failed with code"
                   << m_format->pb->error << avErrorText(m_format->pb->error);
        noteFailure(QStringLiteral("flushing the file"), m_format->pb->error);
        return false;
    }
    return true;
}

void ScreenshotEncoder::startMicrophoneThread()
{
    if (m_microphoneThread && m_microphoneThread->isRunning())
        return;
    qDebug() << "creenshotEncoder::audioThread()";
    const std::shared_ptr<MicrophoneTrack> track = m_microphone;
    track->stopRequested = false;
    track->videoStarted = false;
    track->setGate(m_gate);
    const AVStream *stream = m_format->streams[track->streamIndex()];
    track->setStreamTimeBase(stream->time_base.num, stream->time_base.den);
    track->setErrorSink([this](const QString &message) { emit error(message); });
    reapMicrophoneThread();
    m_microphoneThread.reset(QThread::create([track] { track->run(); }));
    m_microphoneThread->setObjectName(QStringLiteral("tavo-microphone"));
    m_microphoneThread->start(QThread::InheritPriority);
}

void ScreenshotEncoder::reapMicrophoneThread()
{
    if (m_microphoneThread && m_microphoneThread->isFinished())
        m_microphoneThread.reset();
}

void ScreenshotEncoder::stopMicrophoneThread()
{
    const std::shared_ptr<MicrophoneTrack> track = std::atomic_load(&m_microphone);
    if (!track) {
        reapMicrophoneThread();
        return;
    }
    track->stopRequested = true;
    // A thread that does not end in time keeps its track to itself; the
    // next start or the encoder's end deletes it once it has ended.
    if (m_microphoneThread && !m_microphoneThread->wait(kMicrophoneJoinMs))
        qWarning() << "ScreenshotEncoder::stop the microphone thread did not end in time;"
                      " the sound track ends here";
    reapMicrophoneThread();
    if (m_gate)
        m_gate->closeStream(track->streamIndex());
    track->clearErrorSink();
    std::atomic_store(&m_microphone, std::shared_ptr<MicrophoneTrack>());
}

void ScreenshotEncoder::noteFailure(const QString &what, int code)
{
    if (!m_failure.isEmpty())
        return;
    m_failure = code ? QStringLiteral("%1 failed: %2").arg(what, avErrorText(code)) : what;
}

void ScreenshotEncoder::stopInternal()
{
    m_stop = true;
    stopMicrophoneThread();
    if (!m_codec) {
        noteFailure(QStringLiteral("the recording did not start"), 0);
    } else {
        const int drained = encodeInternal(nullptr);
        if (m_gate) {
            m_gate->close();
            if (m_gate->firstError())
                noteFailure(QStringLiteral("writing a packet"), m_gate->firstError());
        }
        if (drained >= 0) {
            // Fragmented, the muxer answers with the size of its index.
            const int result = av_write_trailer(m_format);
            if (result < 0) {
                qWarning() << "ScreenshotEncoder::stop av_write_trailer failed with code" << result;
                noteFailure(QStringLiteral("writing the trailer"), result);
            }
        } else {
            noteFailure(QStringLiteral("draining the encoder"), drained);
        }
        if (m_bufferMode && !m_packetsWritten)
            noteFailure(QStringLiteral("no buffered packets were written"), 0);
    }
    if (m_format && m_format->pb) {
        const int result = avio_closep(&m_format->pb);
        if (result != 0) {
            qWarning() << "ScreenshotEncoder::stop avio_closep failed with code" << result;
            noteFailure(QStringLiteral("closing the file"), result);
        }
    }
    freeContexts();
    RecordingMarks::unmark(m_mark);
    m_mark.clear();
    qDebug() << "ScreenshotEncoder::stopInternal finished";
    emit finished(m_failure.isEmpty(), m_failure);
}

void ScreenshotEncoder::freeContexts()
{
    if (m_gate)
        m_gate->close();
    m_gate.reset();
    if (m_format) {
        if (m_format->pb)
            avio_closep(&m_format->pb);
        avformat_free_context(m_format);
        m_format = nullptr;
    }
    m_stream = nullptr;
    // Only what exists: each call would load its FFmpeg library first.
    if (m_codec)
        avcodec_free_context(&m_codec);
    if (m_scaler)
        sws_freeContext(m_scaler);
    m_scaler = nullptr;
    if (m_picture)
        av_frame_free(&m_picture);
}
