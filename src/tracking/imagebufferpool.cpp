#include "imagebufferpool.h"

#include <cstdlib>
#include <new>

struct ImageBufferPool::Buffer
{
    ImageBufferPool *pool;
    qsizetype bytes;
    uchar *data;
};

ImageBufferPool &ImageBufferPool::shots()
{
    // Never destroyed: a picture may outlive every static object.
    static auto *pool = new ImageBufferPool;
    return *pool;
}

ImageBufferPool::~ImageBufferPool()
{
    if (m_kept) {
        std::free(m_kept->data);
        delete m_kept;
    }
}

QImage ImageBufferPool::take(const QSize &size, QImage::Format format)
{
    if (size.isEmpty() || QImage::toPixelFormat(format).bitsPerPixel() != 32)
        return QImage();
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
    Buffer *buffer = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_kept && m_kept->bytes == bytes)
            std::swap(buffer, m_kept);
    }
    if (!buffer) {
        auto *data = static_cast<uchar *>(std::malloc(size_t(bytes)));
        if (!data)
            return QImage();
        buffer = new (std::nothrow) Buffer {this, bytes, data};
        if (!buffer) {
            std::free(data);
            return QImage();
        }
    }
    return QImage(buffer->data, size.width(), size.height(), size.width() * 4, format,
                  &ImageBufferPool::giveBack, buffer);
}

bool ImageBufferPool::holdsBuffer() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_kept != nullptr;
}

void ImageBufferPool::giveBack(void *info)
{
    auto *buffer = static_cast<Buffer *>(info);
    ImageBufferPool *pool = buffer->pool;
    {
        std::lock_guard<std::mutex> lock(pool->m_lock);
        std::swap(buffer, pool->m_kept);
    }
    if (buffer) {
        std::free(buffer->data);
        delete buffer;
    }
}
