#include "muxergate.h"

#include <QMutexLocker>

extern "C" {
#include <libavformat/avformat.h>
}

MuxerGate::MuxerGate(AVFormatContext *context)
    : m_context(context)
{ }

int MuxerGate::write(AVPacket *packet)
{
    QMutexLocker lock(&m_mutex);
    const bool closedStream = packet->stream_index >= 0 && packet->stream_index < 64
        && (m_closedStreams >> packet->stream_index & 1u);
    if (!m_context || closedStream) {
        av_packet_unref(packet);
        return 0;
    }
    const int result = av_interleaved_write_frame(m_context, packet);
    if (result < 0 && m_firstError == 0)
        m_firstError = result;
    return result;
}

void MuxerGate::close()
{
    QMutexLocker lock(&m_mutex);
    m_context = nullptr;
}

int MuxerGate::firstError() const
{
    QMutexLocker lock(&m_mutex);
    return m_firstError;
}

void MuxerGate::closeStream(int streamIndex)
{
    QMutexLocker lock(&m_mutex);
    if (streamIndex >= 0 && streamIndex < 64)
        m_closedStreams |= quint64(1) << streamIndex;
}
