#pragma once

#include <QImage>
#include <QSize>

#include <mutex>

// Keeps the pixel buffer of the last picture that was let go, so that the
// next picture of the same size reuses pages the process has already
// touched instead of faulting in fresh ones (a shot of two screens is some
// 16 MB). One buffer is kept; any thread may take and let go.
class ImageBufferPool
{
public:
    ImageBufferPool() = default;
    // Every picture taken from the pool must be gone by then.
    ~ImageBufferPool();
    ImageBufferPool(const ImageBufferPool &) = delete;
    ImageBufferPool &operator=(const ImageBufferPool &) = delete;

    // The pool of the timer screenshots; lives as long as the process.
    static ImageBufferPool &shots();

    // A picture of that size and 32-bit format, uninitialised, over the
    // kept buffer when it fits or a fresh one; its buffer comes back here
    // when the last copy of the picture goes. Null when out of memory.
    QImage take(const QSize &size, QImage::Format format);

    // Whether a buffer is kept now.
    bool holdsBuffer() const;

private:
    struct Buffer;
    static void giveBack(void *buffer);

    mutable std::mutex m_lock;
    Buffer *m_kept = nullptr;
};
