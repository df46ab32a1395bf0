#include "imagebufferpool.h"

#include "core/globals.h"
#include "core/globals_tables.h"

#include <cstdlib>
#include <mutex>
#include <new>

struct ImageBufferPool::Buffer
{
    std::weak_ptr<Kept> pool;
    qsizetype bytes;
    uchar *data;

    ~Buffer() { std::free(data); }
};

// The buffer kept for the next picture, with its lock.
struct ImageBufferPool::Kept
{
    std::mutex lock;
    Buffer *buffer = nullptr;

    ~Kept() { delete buffer; }
};

ImageBufferPool &ImageBufferPool::shots()
{
    return Globals::instance().tables().shotBuffers;
}

ImageBufferPool::ImageBufferPool()
    : m_kept(std::make_shared<Kept>())
{ }

ImageBufferPool::~ImageBufferPool() = default;

QImage ImageBufferPool::take(const QSize &size, QImage::Format format)
{
    if (size.isEmpty() || QImage::toPixelFormat(format).bitsPerPixel() != 32)
        return QImage();
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
    Buffer *buffer = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_kept->lock);
        if (m_kept->buffer && m_kept->buffer->bytes == bytes)
            std::swap(buffer, m_kept->buffer);
    }
    if (!buffer) {
        auto *data = static_cast<uchar *>(std::malloc(size_t(bytes)));
        if (!data)
            return QImage();
        buffer = new (std::nothrow) Buffer {m_kept, bytes, data};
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
    std::lock_guard<std::mutex> lock(m_kept->lock);
    return m_kept->buffer != nullptr;
}

void ImageBufferPool::giveBack(void *info)
{
    auto *buffer = static_cast<Buffer *>(info);
    // Holding the kept slot keeps it alive to the end of this call, even
    // when its pool goes meanwhile: the slot then frees what it was given.
    if (const std::shared_ptr<Kept> kept = buffer->pool.lock()) {
        std::lock_guard<std::mutex> lock(kept->lock);
        std::swap(buffer, kept->buffer);
    }
    delete buffer;
}
