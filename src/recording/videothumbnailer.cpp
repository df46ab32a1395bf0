#include "videothumbnailer.h"

#include "core/backgroundpriority.h"
#include "libavsupport.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <cstring>

namespace {

// Packets of the video stream read without a picture before giving up.
constexpr int kMaxPacketsWithoutPicture = 600;
constexpr int kTries = 3;
constexpr unsigned long kConverterRetryMs = 500;
constexpr unsigned long kImageRetryMs = 800;

int interruptCallback(void *opaque)
{
    return static_cast<QThread *>(opaque)->isInterruptionRequested() ? 1 : 0;
}

bool sizeIsSane(int width, int height)
{
    return width > 0 && height > 0 && width <= VideoThumbnailer::kMaxSide
        && height <= VideoThumbnailer::kMaxSide;
}

// Sleeps in short steps so that an interruption is noticed.
bool pause(unsigned long ms)
{
    QThread *thread = QThread::currentThread();
    for (unsigned long slept = 0; slept < ms; slept += 50) {
        if (thread->isInterruptionRequested())
            return false;
        QThread::msleep(50);
    }
    return !thread->isInterruptionRequested();
}

// The converter's SIMD stores write whole pixel groups, so a row may be
// written some bytes past its last pixel: the rows get a stride aligned to
// kStrideAlign and the buffer room behind its last row. A tightly packed
// image of an odd width (a recording of 602 pixels) had the stores of its
// last row land in the next heap block.
constexpr int kStrideAlign = 64;
constexpr int kTailRoom = 64;

QImage paddedImage(int width, int height)
{
    const int stride = (width * 4 + kStrideAlign - 1) / kStrideAlign * kStrideAlign;
    auto *data = static_cast<uchar *>(
        std::aligned_alloc(kStrideAlign, std::size_t(stride) * std::size_t(height) + kTailRoom));
    if (!data)
        return QImage();
    return QImage(data, width, height, stride, QImage::Format_RGB32, std::free, data);
}

QImage allocateImage(int width, int height)
{
    for (int attempt = 0; attempt < kTries; ++attempt) {
        QImage image = paddedImage(width, height);
        if (!image.isNull())
            return image;
        if (attempt + 1 < kTries && !pause(kImageRetryMs))
            break;
    }
    return QImage();
}

} // namespace

QImage pictureFromFrame(const AVFrame *frame, SwsContext **converter)
{
    const int width = frame->width;
    const int height = frame->height;
    if (!sizeIsSane(width, height))
        return QImage();
    const auto format = AVPixelFormat(frame->format);
    if (format != AV_PIX_FMT_BGR0) {
        for (int attempt = 0; attempt < kTries; ++attempt) {
            *converter = sws_getCachedContext(*converter, width, height, format, width, height,
                                              AV_PIX_FMT_BGR0, SWS_FAST_BILINEAR, nullptr, nullptr,
                                              nullptr);
            if (*converter || attempt + 1 == kTries || !pause(kConverterRetryMs))
                break;
        }
        if (!*converter)
            return QImage();
    }
    QImage image = allocateImage(width, height);
    if (image.isNull())
        return QImage();
    if (format == AV_PIX_FMT_BGR0) {
        for (int row = 0; row < height; ++row)
            std::memcpy(image.scanLine(row), frame->data[0] + qint64(row) * frame->linesize[0],
                        std::size_t(width) * 4);
        return image;
    }
    // The converter reads four plane pointers and strides.
    uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    const int rows
        = sws_scale(*converter, frame->data, frame->linesize, 0, height, planes, strides);
    if (rows != height) {
        qDebug() << "VideoThumbnailer::extractThumbnail returned" << rows << "for width" << width
                 << "height" << height;
        return QImage();
    }
    return image;
}

VideoThumbnailer::VideoThumbnailer(QObject *parent)
    : QThread(parent)
{
    installLibavLogCallback();
}

VideoThumbnailer::~VideoThumbnailer()
{
    // The extraction holds the mutex throughout; the interruption reaches it
    // without waiting for it.
    requestInterruption();
    wait();
}

void VideoThumbnailer::requestThumbnail(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_path = path;
    m_baseName = QFileInfo(path).baseName();
    if (!isRunning())
        start(QThread::LowPriority);
}

int VideoThumbnailer::width() const
{
    QMutexLocker lock(&m_mutex);
    return m_width;
}

int VideoThumbnailer::height() const
{
    QMutexLocker lock(&m_mutex);
    return m_height;
}

void VideoThumbnailer::run()
{
    // Decoding a frame must not keep the GUI thread waiting for a processor.
    BackgroundPriority::lowerCurrentThread();
    QMutexLocker lock(&m_mutex);
    const QImage picture = extractThumbnail();
    if (picture.isNull())
        emit thumbnailReady(QImage(), QString(), true);
    else
        emit thumbnailReady(picture, m_baseName, false);
}

QImage VideoThumbnailer::extractThumbnail()
{
    // Only regular files: opening a pipe would block until someone writes.
    if (!QFileInfo(m_path).isFile())
        return QImage();
    AVFormatContext *input = avformat_alloc_context();
    if (!input)
        return QImage();
    input->interrupt_callback.callback = interruptCallback;
    input->interrupt_callback.opaque = this;
    // Only plain files, read by the MP4 demuxer: a playlist or another
    // container under an .mp4 name reaches no other file or protocol.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const AVInputFormat *demuxer = av_find_input_format("mp4");
    const QByteArray url = "file:" + m_path.toUtf8();
    const int opened = avformat_open_input(&input, url.constData(), demuxer, &options);
    av_dict_free(&options);
    if (opened < 0)
        return QImage(); // avformat_open_input freed the context

    QImage result;
    AVCodecContext *decoder = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    SwsContext *converter = nullptr;
    int streamIndex = -1;

    if (avformat_find_stream_info(input, nullptr) >= 0 && input->nb_streams > 0) {
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                streamIndex = int(i);
                break;
            }
        }
    }
    const AVCodec *codec = nullptr;
    if (streamIndex >= 0) {
        const AVCodecParameters *parameters = input->streams[streamIndex]->codecpar;
        if (sizeIsSane(parameters->width, parameters->height))
            codec = avcodec_find_decoder(parameters->codec_id);
        if (codec)
            decoder = avcodec_alloc_context3(codec);
        if (decoder) {
            decoder->thread_count = 1;
            if (avcodec_parameters_to_context(decoder, parameters) < 0
                || avcodec_open2(decoder, codec, nullptr) < 0)
                avcodec_free_context(&decoder);
        }
    }
    if (decoder) {
        frame = av_frame_alloc();
        packet = av_packet_alloc();
    }
    if (frame && packet) {
        m_width = decoder->width;
        m_height = decoder->height;
        bool decoded = false;
        int withoutPicture = 0;
        bool draining = false;
        while (!decoded && !isInterruptionRequested()) {
            if (!draining) {
                const int read = av_read_frame(input, packet);
                if (read < 0) {
                    // The end of the file: what the decoder still holds.
                    draining = true;
                    if (avcodec_send_packet(decoder, nullptr) < 0)
                        break;
                } else if (packet->stream_index != streamIndex) {
                    av_packet_unref(packet);
                    continue;
                } else {
                    const int sent = avcodec_send_packet(decoder, packet);
                    av_packet_unref(packet);
                    if (sent < 0 || ++withoutPicture > kMaxPacketsWithoutPicture)
                        break;
                }
            }
            const int received = avcodec_receive_frame(decoder, frame);
            if (received == AVERROR(EAGAIN) && !draining)
                continue;
            if (received < 0)
                break;
            decoded = true;
            result = pictureFromFrame(frame, &converter);
        }
    }

    av_packet_free(&packet);
    sws_freeContext(converter);
    av_frame_free(&frame);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return result;
}
