#include "video/videoframepool.h"

#include <algorithm>

VideoFramePool::VideoFramePool(int capacity)
    : m_capacity(std::max(capacity, 1))
{
    m_buffers.reserve(m_capacity);
}

QByteArray VideoFramePool::take(int size)
{
    // A buffer is free when the pool's reference is its only one. Free
    // buffers of another size (the stream changed its format) are dropped.
    for (int i = m_buffers.size() - 1; i >= 0; --i) {
        QByteArray &buffer = m_buffers[i];
        if (!buffer.isDetached())
            continue;
        if (buffer.size() == size) {
            QByteArray free = std::move(buffer);
            m_buffers.remove(i);
            return free;
        }
        m_buffers.remove(i);
    }
    ++m_allocations;
    return QByteArray(size, Qt::Uninitialized);
}

void VideoFramePool::keep(const QByteArray &buffer)
{
    if (buffer.isEmpty() || m_buffers.size() >= m_capacity)
        return;
    m_buffers.append(buffer);
}

void VideoFramePool::clear()
{
    m_buffers.clear();
}
