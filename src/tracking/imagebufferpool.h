#pragma once

#include <QImage>
#include <QSize>

#include <memory>

// Keeps the pixel buffer of the last picture that was let go, so that the
// next picture of the same size reuses pages the process has already
// touched instead of faulting in fresh ones (a shot of two screens is some
// 16 MB). One buffer is kept; any thread may take and let go.
class ImageBufferPool
{
public:
    ImageBufferPool();
    // Pictures taken from the pool may outlive it: their buffers are freed
    // when they go.
    ~ImageBufferPool();
    ImageBufferPool(const ImageBufferPool &) = delete;
    ImageBufferPool &operator=(const ImageBufferPool &) = delete;

    // The pool of the timer screenshots, which the hub holds.
    static ImageBufferPool &shots();

    // A picture of that size and 32-bit format, uninitialised, over the
    // kept buffer when it fits or a fresh one; its buffer comes back here
    // when the last copy of the picture goes. Null when out of memory.
    QImage take(const QSize &size, QImage::Format format);

    // Whether a buffer is kept now.
    bool holdsBuffer() const;

private:
    struct Buffer;
    struct Kept;
    static void giveBack(void *buffer);

    // Owned by the pool alone; each buffer refers to it weakly, so that a
    // buffer let go after the pool is freed instead of kept.
    std::shared_ptr<Kept> m_kept;
};
