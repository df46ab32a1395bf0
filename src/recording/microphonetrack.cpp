#include "microphonetrack.h"

#include "microphonebackend.h"
#include "muxergate.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {

// Largest chunk of PCM bytes that one encoder frame may take.
constexpr int kMaxChunkBytes = 44200;
// How long the thread sleeps between reads: a little less than one encoder
// frame of sound (1024 samples are 23 ms at 44100 Hz), so that most passes
// find a whole chunk waiting and the thread wakes up about 50 times a second.
constexpr unsigned long kPollMs = 20;

int pickSampleRate(const AVCodec *codec, int wanted)
{
    if (!codec->supported_samplerates)
        return wanted;
    for (const int *rate = codec->supported_samplerates; *rate; ++rate)
        if (*rate == wanted)
            return wanted;
    return codec->supported_samplerates[0];
}

} // namespace

QList<std::pair<QByteArray, QByteArray>> MicrophoneTrack::encoderOptions()
{
    // The encoder's search for mid/side stereo is about a third of its work;
    // at 256 kbit/s the two channels coded apart sound the same.
    return {{QByteArrayLiteral("aac_ms"), QByteArrayLiteral("0")}};
}

QStringList MicrophoneTrack::encoderOptionArguments()
{
    QStringList arguments;
    for (const auto &[name, value] : encoderOptions())
        arguments << QLatin1Char('-') + QString::fromLatin1(name) << QString::fromLatin1(value);
    return arguments;
}

MicrophoneTrack::MicrophoneTrack(std::shared_ptr<MicrophoneBackend> backend, const QString &device,
                                 const PcmFormat &format)
    : m_backend(std::move(backend))
    , m_device(device)
    , m_format(format)
{ }

MicrophoneTrack::~MicrophoneTrack()
{
    freeConverted();
    av_packet_free(&m_packet);
    av_audio_fifo_free(m_fifo);
    av_frame_free(&m_frame);
    swr_free(&m_resampler);
    avcodec_free_context(&m_codec);
}

bool MicrophoneTrack::addStream(AVFormatContext *context)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        qWarning() << "Error in finding encoder";
        return false;
    }
    m_codec = avcodec_alloc_context3(codec);
    if (!m_codec) {
        qWarning() << "Error in allocating the codec contexts";
        return false;
    }
    m_codec->bit_rate = 256000;
    av_channel_layout_default(&m_codec->ch_layout, m_format.channelCount());
    m_codec->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    m_codec->sample_rate = pickSampleRate(codec, m_format.sampleRate());
    m_codec->time_base = AVRational {1, m_codec->sample_rate};
    m_codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (context->oformat->flags & AVFMT_GLOBALHEADER)
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    qDebug() << "bitRate" << m_codec->bit_rate << "time_base" << m_codec->time_base.den
             << "channel_layout" << m_codec->ch_layout.u.mask << "channels"
             << m_codec->ch_layout.nb_channels << "sampleRate" << m_codec->sample_rate
             << "sample_fmt def8:" << av_get_sample_fmt_name(m_codec->sample_fmt);
    for (const auto &[name, value] : encoderOptions())
        av_opt_set(m_codec->priv_data, name.constData(), value.constData(), 0);
    if (avcodec_open2(m_codec, codec, nullptr) < 0) {
        qWarning() << "Error in opening the av encodec";
        avcodec_free_context(&m_codec);
        return false;
    }
    // The stream is made only once the encoder is open: a stream without
    // codec parameters would make the file's header fail.
    AVStream *stream = avformat_new_stream(context, nullptr);
    if (!stream) {
        qWarning() << "Error creating a av format new stream";
        avcodec_free_context(&m_codec);
        return false;
    }
    if (avcodec_parameters_from_context(stream->codecpar, m_codec) < 0) {
        qWarning() << "Error in avcodec_parameters_from_context";
        avcodec_free_context(&m_codec);
        return false;
    }
    stream->time_base = m_codec->time_base;
    m_streamIndex = stream->index;
    return true;
}

void MicrophoneTrack::setGate(std::shared_ptr<MuxerGate> gate)
{
    m_gate = std::move(gate);
}

void MicrophoneTrack::setStreamTimeBase(int num, int den)
{
    m_streamTimeBaseNum = num;
    m_streamTimeBaseDen = den;
}

void MicrophoneTrack::setErrorSink(ErrorSink sink)
{
    QMutexLocker lock(&m_sinkMutex);
    m_sink = std::move(sink);
}

void MicrophoneTrack::clearErrorSink()
{
    setErrorSink({});
}

void MicrophoneTrack::report(const QString &message)
{
    QMutexLocker lock(&m_sinkMutex);
    if (m_sink)
        m_sink(message);
}

bool MicrophoneTrack::setUp(PcmSource &source)
{
    AVChannelLayout inputLayout;
    av_channel_layout_default(&inputLayout, m_format.channelCount());
    const AVSampleFormat inputFormat
        = m_format.sampleType() == PcmFormat::Float ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
    if (swr_alloc_set_opts2(&m_resampler, &m_codec->ch_layout, m_codec->sample_fmt,
                            m_codec->sample_rate, &inputLayout, inputFormat, m_format.sampleRate(),
                            0, nullptr)
            < 0
        || !m_resampler) {
        qWarning() << "Error in allocating the resample context";
        return false;
    }
    if (swr_init(m_resampler) < 0) {
        qWarning() << "Error in opening resample context";
        return false;
    }

    m_frame = av_frame_alloc();
    m_fifo = av_audio_fifo_alloc(m_codec->sample_fmt, m_codec->ch_layout.nb_channels,
                                 qMax(1, m_codec->frame_size));
    if (m_frame) {
        m_frame->format = m_codec->sample_fmt;
        av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout);
        m_frame->sample_rate = m_codec->sample_rate;
        m_frame->nb_samples = m_codec->frame_size;
    }
    m_packet = av_packet_alloc();
    if (!m_frame || !m_fifo || !m_packet || av_frame_get_buffer(m_frame, 0) < 0) {
        qWarning() << "ScreenshotEncoder::recordAudio buffer allocate error";
        return false;
    }

    const int chunk = m_codec->frame_size * m_format.bytesPerFrame();
    if (chunk <= 0 || chunk > kMaxChunkBytes) {
        qWarning() << "ScreenshotEncoder::recordAudio frameSize invalid" << chunk;
        report(QStringLiteral("Too big audio buffer"));
        return false;
    }

    qDebug() << m_device << "sample rate" << m_format.sampleRate() << "channels"
             << m_format.channelCount() << "sample size" << m_format.sampleSize();
    if (!source.start()) {
        qDebug() << "Open Audio Error" << source.error();
        report(QStringLiteral("Allow access to the microphone on this device, \n"
                              "select Change and make sure Microphone access for this "
                              "device is turned on. Error %1")
                   .arg(source.error()));
        return false;
    }
    qDebug() << "default audio buffer size:" << source.bufferSize() << source.periodSize()
             << m_device;
    return true;
}

void MicrophoneTrack::run()
{
    if (m_device.isEmpty() || !m_codec || !m_gate) {
        qWarning() << "ScreenshotEncoder::recordAudio QAudioDeviceInfo is NULL";
        return;
    }
    if (!m_backend->isFormatSupported(m_device, m_format)) {
        qWarning() << "ScreenshotEncoder::recordAudio format not support";
        report(QStringLiteral("AudioFormat not supported!"));
        return;
    }
    std::unique_ptr<PcmSource> source = m_backend->createSource(m_device, m_format);
    if (!source) {
        qWarning() << "ScreenshotEncoder::recordAudio QAudioDeviceInfo is NULL";
        return;
    }
    if (!setUp(*source))
        return;

    const int chunk = m_codec->frame_size * m_format.bytesPerFrame();
    QByteArray pending;
    pending.reserve(4 * chunk);
    while (!stopRequested) {
        const QByteArray captured = source->readAll();
        if (videoStarted && !captured.isEmpty()) {
            pending.append(captured);
            const auto *bytes = reinterpret_cast<const uint8_t *>(pending.constData());
            int offset = 0;
            for (; pending.size() - offset >= chunk; offset += chunk)
                encodeChunk(bytes + offset, chunk / m_format.bytesPerFrame());
            pending.remove(0, offset);
        }
        QThread::msleep(kPollMs);
    }
    source->stop();
    // What the resampler and the encoder still hold goes into the file too.
    if (videoStarted) {
        sendFrames(true);
        avcodec_send_frame(m_codec, nullptr);
        receivePackets();
    }
}

void MicrophoneTrack::encodeChunk(const uint8_t *input, int inputSamples)
{
    const int outputSamples = swr_get_out_samples(m_resampler, inputSamples);
    if (outputSamples <= 0 || !reserveConverted(outputSamples))
        return;
    const int got = swr_convert(m_resampler, m_converted, outputSamples, &input, inputSamples);
    if (got > 0)
        av_audio_fifo_write(m_fifo, reinterpret_cast<void **>(m_converted), got);
    sendFrames(false);
}

// One buffer for the resampled sound, kept from chunk to chunk.
bool MicrophoneTrack::reserveConverted(int samples)
{
    if (m_converted && samples <= m_convertedSamples)
        return true;
    freeConverted();
    int lineSize = 0;
    if (av_samples_alloc_array_and_samples(&m_converted, &lineSize, m_codec->ch_layout.nb_channels,
                                           samples, m_codec->sample_fmt, 0)
        < 0) {
        m_converted = nullptr;
        return false;
    }
    m_convertedSamples = samples;
    return true;
}

void MicrophoneTrack::freeConverted()
{
    if (m_converted)
        av_freep(&m_converted[0]);
    av_freep(&m_converted);
    m_convertedSamples = 0;
}

void MicrophoneTrack::sendFrames(bool flush)
{
    const int frameSize = m_codec->frame_size;
    while (av_audio_fifo_size(m_fifo) >= frameSize || (flush && av_audio_fifo_size(m_fifo) > 0)) {
        if (av_frame_make_writable(m_frame) < 0)
            return;
        const int samples = qMin(frameSize, av_audio_fifo_size(m_fifo));
        m_frame->nb_samples = samples;
        av_audio_fifo_read(m_fifo, reinterpret_cast<void **>(m_frame->data), samples);
        m_frame->pts = m_samples;
        m_samples += samples;
        if (avcodec_send_frame(m_codec, m_frame) < 0)
            return;
        receivePackets();
    }
}

void MicrophoneTrack::receivePackets()
{
    AVPacket *packet = m_packet;
    while (avcodec_receive_packet(m_codec, packet) == 0) {
        if (packet->size > 0) {
            packet->stream_index = m_streamIndex;
            av_packet_rescale_ts(packet, m_codec->time_base,
                                 AVRational {m_streamTimeBaseNum, m_streamTimeBaseDen});
            m_gate->write(packet);
        }
        av_packet_unref(packet);
    }
}
