#include "recording/x11grabinput.h"

#include "recording/libavsupport.h"
#include "widgets/uimetrics.h"

#include <QByteArray>
#include <QDebug>
#include <QSize>
#include <QString>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

void printLine(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The frames of one reading that are still alive. Each frame holds a
// reference that counts it down when the frame is freed.
struct LentPictures
{
    std::mutex lock;
    std::condition_variable returned;
    int out = 0;

    static void pictureFreed(void *opaque, uint8_t *)
    {
        auto *holder = static_cast<std::shared_ptr<LentPictures> *>(opaque);
        LentPictures &pictures = **holder;
        {
            const std::lock_guard<std::mutex> guard(pictures.lock);
            --pictures.out;
        }
        pictures.returned.notify_all();
        delete holder;
    }

    static void lend(const std::shared_ptr<LentPictures> &pictures, AVFrame *frame)
    {
        if (frame->opaque_ref)
            return;
        auto *holder = new std::shared_ptr<LentPictures>(pictures);
        frame->opaque_ref = av_buffer_create(reinterpret_cast<uint8_t *>(holder), sizeof *holder,
                                             &LentPictures::pictureFreed, holder, 0);
        if (!frame->opaque_ref) {
            delete holder;
            return;
        }
        const std::lock_guard<std::mutex> guard(pictures->lock);
        ++pictures->out;
    }

    // True when none is out, else after `ms` false.
    bool waitForAll(int ms)
    {
        std::unique_lock<std::mutex> guard(lock);
        return returned.wait_for(guard, std::chrono::milliseconds(ms), [this] { return out == 0; });
    }
};

} // namespace

// At each open, not when a recorder is made: a program that never records
// loads neither library. Repeating them is harmless: the libraries count or
// ignore a second call.
void X11GrabInput::registerDevices()
{
    avformat_network_init();
    avdevice_register_all();
}

bool X11GrabInput::open(const QRect &area, int fps, double dpr)
{
    close();
    registerDevices();
    AVDictionary *options = nullptr;
    av_dict_set(&options, "framerate", QByteArray::number(fps).constData(), 0);
    av_dict_set(&options, "video_size",
                QStringLiteral("%1x%2").arg(area.width()).arg(area.height()).toUtf8(), 0);
    av_dict_set(&options, "grab_x", QByteArray::number(area.left()).constData(), 0);
    av_dict_set(&options, "grab_y", QByteArray::number(area.top()).constData(), 0);
    av_dict_set(&options, "draw_mouse", "0", 0);
    const AVInputFormat *format = av_find_input_format("x11grab");
    m_input = avformat_alloc_context();
    const int result = m_input
        ? avformat_open_input(&m_input, nullptr, const_cast<AVInputFormat *>(format), &options)
        : AVERROR(ENOMEM);
    av_dict_free(&options);
    if (result != 0) {
        std::printf("Couldn't open input stream. %s\n", qPrintable(avErrorText(result)));
        std::fflush(stdout);
        m_input = nullptr; // freed by the failed open
        return false;
    }
    auto fail = [this](const char *line) {
        printLine(line);
        close();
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
        const int width = roundHalfAway(area.width() * dpr);
        const int height = roundHalfAway(area.height() * dpr);
        qInfo() << "setting up sws rescaler" << QSize(width, height) << ", dpr" << dpr << ","
                << av_get_pix_fmt_name(m_decoder->pix_fmt) << "->"
                << "bgr0";
        m_scaler = sws_getContext(width, height, m_decoder->pix_fmt, width, height, AV_PIX_FMT_BGR0,
                                  SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_scaler)
            return fail("Could not open codec.");
    }
    return true;
}

void X11GrabInput::close()
{
    if (m_input)
        avformat_close_input(&m_input);
    avcodec_free_context(&m_decoder);
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    m_videoStream = -1;
}

int X11GrabInput::readUntil(const std::atomic<int> &stop,
                            const std::function<void()> &processEvents,
                            const std::function<void(AVFrame *)> &onFrame, int pictureWaitMs)
{
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    const auto pictures = pictureWaitMs > 0 ? std::make_shared<LentPictures>() : nullptr;
    m_grabsWithPictureHeld = 0;
    bool lent = false;
    int ended = 0;
    while (!stop && m_input && m_decoder && packet && frame) {
        processEvents();
        if (lent) {
            lent = false;
            if (!pictures->waitForAll(pictureWaitMs))
                ++m_grabsWithPictureHeld;
        }
        const int result = av_read_frame(m_input, packet);
        if (result == AVERROR(EAGAIN)) {
            QThread::msleep(1);
            continue;
        }
        if (result < 0) {
            ended = result;
            break;
        }
        if (packet->stream_index != m_videoStream) {
            av_packet_unref(packet);
            continue;
        }
        const int sent = avcodec_send_packet(m_decoder, packet);
        // The decoder keeps what it needs of the packet. Let go of it before
        // the frames leave: a frame that holds the only reference to its
        // picture is painted on in place, not copied, and x11grab's shared
        // memory segment goes back to its pool with the frame.
        av_packet_unref(packet);
        if (sent < 0) {
            ended = sent;
            break;
        }
        for (;;) {
            const int decoded = avcodec_receive_frame(m_decoder, frame);
            if (decoded == AVERROR(EAGAIN) || decoded == AVERROR_EOF)
                break;
            if (decoded < 0) {
                std::printf("Decode Error. %i: %s\n", decoded, qPrintable(avErrorText(decoded)));
                std::fflush(stdout);
                break;
            }
            if (pictures) {
                LentPictures::lend(pictures, frame);
                lent = true;
            }
            onFrame(frame);
            frame = av_frame_alloc();
            if (!frame)
                break;
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return ended;
}
