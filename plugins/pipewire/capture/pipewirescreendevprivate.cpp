#include "capture/pipewirescreendevprivate.h"

#include "capture/pipewireglobals.h"
#include "capture/pipewirescreendev.h"
#include "session/screencastsession.h"
#include "session/uniqueid.h"
#include "video/videoframepool.h"
#include "video/videopacket.h"

#include <QDebug>
#include <QMap>

#include <spa/param/video/format-utils.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {

// The lines of a picture stride bytes apart at source, in a frame of format
// whose buffer comes from pool; empty when no buffer can hold it.
VideoPacket copyFrame(const quint8 *source, size_t stride, const VideoCaps &format,
                      VideoFramePool &pool)
{
    VideoPacket frame;
    const size_t size = format.pictureSize();
    if (size > size_t(std::numeric_limits<int>::max() - 64))
        return frame;
    frame.caps() = format;
    frame.buffer() = pool.take(int(size));
    const size_t lineBytes = format.bytesPerLine(0);
    for (int y = 0; y < format.height(); ++y)
        std::memcpy(frame.line(0, y), source + size_t(y) * stride, lineBytes);
    pool.keep(frame.buffer());
    return frame;
}

void releaseBuffer(void *buffer)
{
    delete static_cast<QByteArray *>(buffer);
}

// A 32-bit RGB frame as an image over the frame's own bytes: the image holds
// a reference to them, so its buffer goes back to its pool only when the
// last copy of the image is gone, and whoever writes to it writes to a copy.
QImage imageOf(const VideoPacket &frame)
{
    const VideoCaps caps = frame.caps();
    if (!frame || caps.format() != VideoCaps::Format_0rgb
        || size_t(frame.buffer().size()) < caps.pictureSize())
        return {};
    auto *bytes = new QByteArray(frame.buffer());
    return QImage(reinterpret_cast<const uchar *>(bytes->constData()), caps.width(), caps.height(),
                  int(caps.bytesPerLine(0)), QImage::Format_RGB32, releaseBuffer, bytes);
}

// What each format a stream may settle on becomes, by SPA format id.
const QMap<std::uint32_t, VideoCaps::PixelFormat> &spaFmtToAk()
{
    static const QMap<std::uint32_t, VideoCaps::PixelFormat> map {
        {SPA_VIDEO_FORMAT_RGB, VideoCaps::Format_bgr24},
        {SPA_VIDEO_FORMAT_BGR, VideoCaps::Format_rgb24},
        {SPA_VIDEO_FORMAT_RGBA, VideoCaps::Format_abgr},
        {SPA_VIDEO_FORMAT_BGRA, VideoCaps::Format_argb},
        {SPA_VIDEO_FORMAT_RGBx, VideoCaps::Format_0bgr},
        {SPA_VIDEO_FORMAT_BGRx, VideoCaps::Format_0rgb},
    };
    return map;
}

const spa_video_format offeredFormats[]
    = {SPA_VIDEO_FORMAT_RGB,  SPA_VIDEO_FORMAT_BGR,  SPA_VIDEO_FORMAT_RGBA,
       SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_BGRx};

const pw_stream_events pipewireStreamEvents = [] {
    pw_stream_events events {};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = PipewireScreenDevPrivate::streamStateChangedEvent;
    events.param_changed = PipewireScreenDevPrivate::streamParamChangedEvent;
    events.process = PipewireScreenDevPrivate::streamProcessEvent;
    return events;
}();

const pw_stream_events pipewireStreamEventsScreen = [] {
    pw_stream_events events = pipewireStreamEvents;
    events.process = PipewireScreenDevPrivate::streamProcessEventScreen;
    return events;
}();

// The EnumFormat object: raw video in one of the offered formats, the
// stream's size by default (1 x 1 to 8192 x 4320) and the device's frame
// rate by default (0/1 to 1000/1).
const spa_pod *buildFormat(spa_pod_builder *b, const QSize &size, const FracFps &fps)
{
    spa_pod_frame object, choice;
    spa_pod_builder_push_object(b, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_prop(b, SPA_FORMAT_mediaType, 0);
    spa_pod_builder_id(b, SPA_MEDIA_TYPE_video);
    spa_pod_builder_prop(b, SPA_FORMAT_mediaSubtype, 0);
    spa_pod_builder_id(b, SPA_MEDIA_SUBTYPE_raw);

    spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_format, 0);
    spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Enum, 0);
    spa_pod_builder_id(b, offeredFormats[0]);
    for (spa_video_format format : offeredFormats)
        spa_pod_builder_id(b, format);
    spa_pod_builder_pop(b, &choice);

    spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_size, 0);
    spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_rectangle(b, uint32_t(qMax(1, size.width())), uint32_t(qMax(1, size.height())));
    spa_pod_builder_rectangle(b, 1, 1);
    spa_pod_builder_rectangle(b, 8192, 4320);
    spa_pod_builder_pop(b, &choice);

    spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_framerate, 0);
    spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_fraction(b, uint32_t(fps.num()), uint32_t(fps.den()));
    spa_pod_builder_fraction(b, 0, 1);
    spa_pod_builder_fraction(b, 1000, 1);
    spa_pod_builder_pop(b, &choice);
    return static_cast<const spa_pod *>(spa_pod_builder_pop(b, &object));
}

} // namespace

PipewireScreenDevPrivate::PipewireScreenDevPrivate(PipewireScreenDev *owner)
    : owner(owner)
{ }

PipewireScreenDevPrivate::~PipewireScreenDevPrivate()
{
    qDebug() << "~PipewireScreenDevPrivate";
}

bool PipewireScreenDevPrivate::initPipewire()
{
    if (streams.isEmpty()) {
        uninitPipewire();
        qInfo() << "Screams information is empty";
        return false;
    }
    const QString name
        = QStringLiteral("PipeWire thread %1 %2").arg(UniqueId::next()).arg(gnomeStreamPath);
    loop = pw_thread_loop_new(name.toUtf8().constData(), nullptr);
    if (!loop) {
        uninitPipewire();
        qInfo() << "Error creating PipeWire thread loop";
        return false;
    }
    context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
    if (!context) {
        uninitPipewire();
        qInfo() << "Error creating PipeWire context";
        return false;
    }
    if (pw_thread_loop_start(loop) < 0) {
        uninitPipewire();
        qInfo() << "Error starting PipeWire main loop";
        return false;
    }

    pw_thread_loop_lock(loop);
    if (remoteFd < 0) {
        core = pw_context_connect(context, nullptr, 0);
    } else {
        const int fd = fcntl(remoteFd, F_DUPFD_CLOEXEC, 5);
        core = fd < 0 ? nullptr : pw_context_connect_fd(context, fd, nullptr, 0);
    }
    if (!core) {
        const int code = errno;
        pw_thread_loop_unlock(loop);
        uninitPipewire();
        qInfo() << "Error connecting to the PipeWire file descriptor:" << strerror(code);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        const int count = streams.size();
        images = QVector<QImage>(count);
        formats = QVector<VideoCaps>(count);
        formatRecorded = QVector<bool>(count, false);
        convert = QVector<bool>(count, false);
        wanted = QVector<bool>(count, false);
        firstFrame = QVector<bool>(count, false);
        formatsComplete = false;
        multipleStreams = count > 1;
    }
    for (int i = 0; i < streams.size(); ++i)
        connectStream(i);
    pw_thread_loop_unlock(loop);
    return true;
}

bool PipewireScreenDevPrivate::connectStream(int index)
{
    pw_properties *props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                             "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr);
    const QByteArray name = QStringLiteral("TAVO Screen Capture%1").arg(index + 1).toUtf8();
    auto slot = std::make_unique<StreamSlot>();
    slot->d = this;
    slot->index = index;
    slot->stream = pw_stream_new(core, name.constData(), props);
    if (!slot->stream) {
        streamSlots.push_back(std::move(slot));
        return false;
    }
    pw_stream_add_listener(slot->stream, &slot->listener,
                           screenshot ? &pipewireStreamEventsScreen : &pipewireStreamEvents,
                           slot.get());

    FracFps rate;
    {
        std::lock_guard<std::mutex> lock(mutex);
        rate = fps;
    }
    uint8_t buffer[1024];
    spa_pod_builder builder {};
    spa_pod_builder_init(&builder, buffer, sizeof(buffer));
    const spa_pod *params[] = {buildFormat(&builder, streams[index].geometry.size(), rate)};
    const auto flags = pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS);
    slot->connected = pw_stream_connect(slot->stream, PW_DIRECTION_INPUT, streams[index].nodeId,
                                        flags, params, 1)
        >= 0;
    streamSlots.push_back(std::move(slot));
    return true;
}

void PipewireScreenDevPrivate::destructPipewire()
{
    if (loop)
        pw_thread_loop_stop(loop);
    for (auto &slot : streamSlots) {
        if (slot->stream) {
            spa_hook_remove(&slot->listener);
            pw_stream_disconnect(slot->stream);
            pw_stream_destroy(slot->stream);
        }
    }
    streamSlots.clear();
    if (core) {
        pw_core_disconnect(core);
        core = nullptr;
    }
    if (context) {
        pw_context_destroy(context);
        context = nullptr;
    }
    if (loop) {
        pw_thread_loop_destroy(loop);
        loop = nullptr;
    }
    if (remoteFd >= 0) {
        close(remoteFd);
        remoteFd = -1;
    }
}

void PipewireScreenDevPrivate::uninitPipewire()
{
    destructPipewire();
    std::lock_guard<std::mutex> lock(mutex);
    formats.clear();
    formatRecorded.clear();
    convert.clear();
    wanted.clear();
    images.clear();
    firstFrame.clear();
    formatsComplete = false;
}

void PipewireScreenDevPrivate::streamParamChangedEvent(void *data, uint32_t id,
                                                       const spa_pod *param)
{
    auto *slot = static_cast<StreamSlot *>(data);
    qInfo() << "Stream parameters changed";
    if (id != SPA_PARAM_Format || !param)
        return;
    slot->d->recordFormat(slot->index, param);
}

void PipewireScreenDevPrivate::recordFormat(int index, const spa_pod *param)
{
    uint32_t mediaType = 0, mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video
        || mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
        return;
    spa_video_info_raw info {};
    if (spa_format_video_raw_parse(param, &info) < 0)
        return;

    std::lock_guard<std::mutex> lock(mutex);
    if (index >= formats.size())
        return;
    VideoCaps format;
    // The daemon's format id need not be a value of the enumeration: it is
    // read as the number it is.
    static_assert(sizeof(info.format) == sizeof(std::uint32_t), "a 32-bit format id");
    std::uint32_t formatId = 0;
    std::memcpy(&formatId, &info.format, sizeof formatId);
    const auto pixelFormat = spaFmtToAk().value(formatId, VideoCaps::Format_none);
    if (pixelFormat != VideoCaps::Format_none) {
        FracFps rate(info.framerate.num, info.framerate.denom);
        if (!rate.isValid() || std::ceil(rate.value()) < 1)
            rate = fps;
        format = VideoCaps(pixelFormat, int(info.size.width), int(info.size.height), rate, 1);
    }
    formats[index] = format;
    convert[index] = format.format() != VideoCaps::Format_0rgb;
    wanted[index] = true;
    formatRecorded[index] = true;
    formatsComplete = !formatRecorded.contains(false);
    qInfo() << "Stream format:" << format;
}

// A stream that fails, or loses its producer once connected, ends the device:
// it would never deliver again.
void PipewireScreenDevPrivate::streamStateChangedEvent(void *data, pw_stream_state old,
                                                       pw_stream_state state, const char *error)
{
    auto *slot = static_cast<StreamSlot *>(data);
    if (state == PW_STREAM_STATE_ERROR) {
        slot->d->fail(QStringLiteral("Stream %1 failed: %2")
                          .arg(slot->index + 1)
                          .arg(QString::fromUtf8(error ? error : "")));
    } else if (state == PW_STREAM_STATE_UNCONNECTED
               && (old == PW_STREAM_STATE_PAUSED || old == PW_STREAM_STATE_STREAMING)) {
        slot->d->fail(QStringLiteral("Stream %1 disconnected").arg(slot->index + 1));
    }
}

void PipewireScreenDevPrivate::streamProcessEvent(void *data)
{
    auto *slot = static_cast<StreamSlot *>(data);
    slot->d->takeFrame(slot);
}

void PipewireScreenDevPrivate::streamProcessEventScreen(void *data)
{
    auto *slot = static_cast<StreamSlot *>(data);
    PipewireScreenDevPrivate *d = slot->d;
    if (!d->takeFrame(slot))
        return;
    bool all = false;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->firstFrame[slot->index] = true;
        all = !d->firstFrame.contains(false);
    }
    if (all) {
        std::lock_guard<std::mutex> lock(PipewireGlobals::cv2Mutex);
        if (d->owner->m_state == PipewireScreenDev::Pending)
            d->owner->m_state = PipewireScreenDev::Running;
        PipewireGlobals::cv2.notify_all();
    }
}

// Takes one buffer of the stream and, when the stream is wanted and the
// frame is sound, makes it the stream's latest image. Every buffer taken is
// given back.
bool PipewireScreenDevPrivate::takeFrame(StreamSlot *slot)
{
    pw_buffer *buffer = pw_stream_dequeue_buffer(slot->stream);
    if (!buffer)
        return false;
    VideoCaps format;
    bool wantedFrame = false, convertFrame = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (slot->index < formats.size()) {
            wantedFrame = wanted[slot->index];
            convertFrame = convert[slot->index];
            format = formats[slot->index];
        }
    }
    QImage image;
    if (wantedFrame && buffer->buffer->n_datas > 0)
        image = intake(buffer->buffer, format, convertFrame, slot->pools);
    pw_stream_queue_buffer(slot->stream, buffer);
    if (image.isNull())
        return false;
    std::lock_guard<std::mutex> lock(mutex);
    if (slot->index < images.size())
        images[slot->index] = image;
    return true;
}

// The picture of a buffer's first block as 32-bit RGB. Honours the chunk's
// offset, size and stride, clamped to the block; a frame that does not fit
// or is marked corrupted gives a null image. The picture lives in a buffer
// from pools; a source that needs converting is read in place when its lines
// lie back to back, else copied line by line first.
QImage PipewireScreenDevPrivate::intake(const spa_buffer *buffer, const VideoCaps &format,
                                        bool convertFrame, FramePools &pools) const
{
    const spa_data &block = buffer->datas[0];
    if (!block.data || !block.chunk || !format)
        return {};
    const spa_chunk &chunk = *block.chunk;
    if (chunk.flags & SPA_CHUNK_FLAG_CORRUPTED)
        return {};
    const size_t maxSize = block.maxsize;
    const size_t offset = std::min<size_t>(chunk.offset, maxSize);
    const size_t size = std::min<size_t>(chunk.size, maxSize - offset);
    const size_t lineBytes = format.bytesPerLine(0);
    const size_t stride = chunk.stride > 0 ? size_t(chunk.stride) : lineBytes;
    const int height = format.height();
    if (stride < lineBytes || height <= 0 || stride * size_t(height - 1) + lineBytes > size)
        return {};
    const auto *source = static_cast<const quint8 *>(block.data) + offset;

    if (!convertFrame || format.format() == VideoCaps::Format_0rgb)
        return imageOf(copyFrame(source, stride, format, pools.frames));
    VideoPacket frame;
    if (stride == lineBytes && format.pictureSize() == lineBytes * size_t(height)) {
        frame.caps() = format;
        frame.buffer() = QByteArray::fromRawData(reinterpret_cast<const char *>(source),
                                                 int(lineBytes * size_t(height)));
    } else {
        frame = copyFrame(source, stride, format, pools.sources);
    }
    if (!frame)
        return {};
    frame.setIndex(0);
    frame.setId(deviceId);
    return imageOf(frame.convert(VideoCaps::Format_0rgb, 1, pools.frames));
}
