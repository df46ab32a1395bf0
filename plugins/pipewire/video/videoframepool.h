#pragma once

#include <QByteArray>
#include <QVector>

// The frame buffers of one stream's conversions. The pool keeps a reference
// to every buffer it has handed out; once all frames made from a buffer are
// gone the pool is its only holder and hands it out again, so a stream of
// frames of one size converts without allocating. A frame somebody still
// holds is never written: its buffer is shared with the pool and stays out
// of reach until it is released.
class VideoFramePool
{
public:
    explicit VideoFramePool(int capacity = 3);

    // A buffer of size bytes that nothing else holds, with its old contents.
    // Give it to keep() once it is written.
    QByteArray take(int size);
    // Remembers a written buffer for reuse, while there is room.
    void keep(const QByteArray &buffer);
    void clear();

    // Buffers made because none was free; stays put in steady state.
    int allocations() const { return m_allocations; }

private:
    QVector<QByteArray> m_buffers;
    int m_capacity;
    int m_allocations = 0;
};
