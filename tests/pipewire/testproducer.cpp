#include "testproducer.h"

#include <QThread>

#include <spa/param/buffers.h>
#include <spa/param/format.h>
#include <spa/pod/builder.h>

#include <cstring>

namespace {

int bytesPerPixel(spa_video_format format)
{
    return format == SPA_VIDEO_FORMAT_RGB || format == SPA_VIDEO_FORMAT_BGR ? 3 : 4;
}

// The bytes of one pixel of colour in format, in memory order: the SPA
// format names list them in that order.
void writePixel(spa_video_format format, QRgb colour, quint8 *p)
{
    const quint8 r = quint8(qRed(colour)), g = quint8(qGreen(colour)), b = quint8(qBlue(colour));
    switch (format) {
    case SPA_VIDEO_FORMAT_RGB:
        p[0] = r, p[1] = g, p[2] = b;
        break;
    case SPA_VIDEO_FORMAT_BGR:
        p[0] = b, p[1] = g, p[2] = r;
        break;
    case SPA_VIDEO_FORMAT_RGBA:
    case SPA_VIDEO_FORMAT_RGBx:
        p[0] = r, p[1] = g, p[2] = b, p[3] = format == SPA_VIDEO_FORMAT_RGBA ? 255 : 0;
        break;
    default: // BGRA, BGRx
        p[0] = b, p[1] = g, p[2] = r, p[3] = format == SPA_VIDEO_FORMAT_BGRA ? 255 : 0;
        break;
    }
}

const pw_stream_events producerEvents(void (*paramChanged)(void *, uint32_t, const spa_pod *),
                                      void (*process)(void *))
{
    pw_stream_events events {};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.param_changed = paramChanged;
    events.process = process;
    return events;
}

} // namespace

TestProducer::TestProducer(spa_video_format format, const QSize &size, int padding, int offset,
                           spa_fraction rate)
    : m_format(format)
    , m_size(size)
    , m_stride(size.width() * bytesPerPixel(format) + padding)
    , m_offset(offset)
    , m_rate(rate)
    , m_left(qRgb(255, 0, 0))
    , m_right(qRgb(0, 0, 255))
{
    static const pw_stream_events events = producerEvents(paramChanged, process);
    m_loop = pw_thread_loop_new("test producer", nullptr);
    m_context = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
    pw_thread_loop_start(m_loop);
    pw_thread_loop_lock(m_loop);
    m_core = pw_context_connect(m_context, nullptr, 0);
    if (m_core) {
        m_stream = pw_stream_new(m_core, "tavo test source",
                                 pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", nullptr));
        pw_stream_add_listener(m_stream, &m_listener, &events, this);
        uint8_t buffer[512];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        spa_pod_frame frame;
        spa_pod_builder_push_object(&b, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
        spa_pod_builder_prop(&b, SPA_FORMAT_mediaType, 0);
        spa_pod_builder_id(&b, SPA_MEDIA_TYPE_video);
        spa_pod_builder_prop(&b, SPA_FORMAT_mediaSubtype, 0);
        spa_pod_builder_id(&b, SPA_MEDIA_SUBTYPE_raw);
        spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_format, 0);
        spa_pod_builder_id(&b, format);
        spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_size, 0);
        spa_pod_builder_rectangle(&b, uint32_t(size.width()), uint32_t(size.height()));
        spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_framerate, 0);
        spa_pod_builder_fraction(&b, rate.num, rate.denom);
        const spa_pod *params[] = {static_cast<const spa_pod *>(spa_pod_builder_pop(&b, &frame))};
        pw_stream_connect(m_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, PW_STREAM_FLAG_MAP_BUFFERS,
                          params, 1);
    }
    pw_thread_loop_unlock(m_loop);
}

TestProducer::~TestProducer()
{
    pw_thread_loop_stop(m_loop);
    if (m_stream)
        pw_stream_destroy(m_stream);
    if (m_core)
        pw_core_disconnect(m_core);
    pw_context_destroy(m_context);
    pw_thread_loop_destroy(m_loop);
}

quint32 TestProducer::nodeId()
{
    for (int i = 0; i < 100; ++i) {
        pw_thread_loop_lock(m_loop);
        const quint32 id = m_stream ? pw_stream_get_node_id(m_stream) : SPA_ID_INVALID;
        pw_thread_loop_unlock(m_loop);
        if (id != SPA_ID_INVALID)
            return id;
        QThread::msleep(50);
    }
    return SPA_ID_INVALID;
}

void TestProducer::setColours(const QColor &left, const QColor &right)
{
    m_left = left.rgb();
    m_right = right.rgb();
}

void TestProducer::setSending(bool sending)
{
    m_sending = sending;
}

int TestProducer::framesSent() const
{
    return m_frames;
}

void TestProducer::paramChanged(void *data, uint32_t id, const spa_pod *param)
{
    auto *self = static_cast<TestProducer *>(data);
    if (id != SPA_PARAM_Format || !param)
        return;
    uint8_t buffer[256];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    spa_pod_frame frame;
    spa_pod_builder_push_object(&b, &frame, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
    spa_pod_builder_prop(&b, SPA_PARAM_BUFFERS_buffers, 0);
    spa_pod_builder_int(&b, 4);
    spa_pod_builder_prop(&b, SPA_PARAM_BUFFERS_blocks, 0);
    spa_pod_builder_int(&b, 1);
    spa_pod_builder_prop(&b, SPA_PARAM_BUFFERS_size, 0);
    spa_pod_builder_int(&b, self->m_offset + self->m_stride * self->m_size.height());
    spa_pod_builder_prop(&b, SPA_PARAM_BUFFERS_stride, 0);
    spa_pod_builder_int(&b, self->m_stride);
    const spa_pod *params[] = {static_cast<const spa_pod *>(spa_pod_builder_pop(&b, &frame))};
    pw_stream_update_params(self->m_stream, params, 1);
}

void TestProducer::process(void *data)
{
    auto *self = static_cast<TestProducer *>(data);
    pw_buffer *buffer = pw_stream_dequeue_buffer(self->m_stream);
    if (!buffer)
        return;
    spa_data &block = buffer->buffer->datas[0];
    const uint32_t size = uint32_t(self->m_stride * self->m_size.height());
    if (block.data && block.maxsize >= self->m_offset + size) {
        const bool sending = self->m_sending;
        if (sending)
            self->fill(static_cast<quint8 *>(block.data) + self->m_offset);
        block.chunk->offset = uint32_t(self->m_offset);
        block.chunk->size = sending ? size : 0;
        block.chunk->stride = self->m_stride;
        block.chunk->flags = 0;
        if (sending)
            ++self->m_frames;
    }
    pw_stream_queue_buffer(self->m_stream, buffer);
}

void TestProducer::fill(quint8 *data) const
{
    const int bytes = bytesPerPixel(m_format);
    const QRgb left = m_left, right = m_right;
    for (int y = 0; y < m_size.height(); ++y) {
        quint8 *line = data + y * m_stride;
        for (int x = 0; x < m_size.width(); ++x)
            writePixel(m_format, x < m_size.width() / 2 ? left : right, line + bytes * x);
        std::memset(line + bytes * m_size.width(), 0xee, size_t(m_stride - bytes * m_size.width()));
    }
}
