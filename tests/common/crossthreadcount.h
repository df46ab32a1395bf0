#pragma once

#include <QObject>

#include <atomic>

// Counts a signal that another thread emits. QSignalSpy appends to a list
// it does not guard: reading its count on the test's thread while the
// emitting thread appends is a data race, and the list's storage can move
// under the reader. The count here is taken on the emitting thread.
class CrossThreadCount
{
public:
    template<typename Sender, typename Signal> CrossThreadCount(const Sender *sender, Signal signal)
    {
        m_connection = QObject::connect(
            sender, signal, &m_context, [this] { m_count.fetch_add(1); }, Qt::DirectConnection);
    }
    ~CrossThreadCount() { QObject::disconnect(m_connection); }
    CrossThreadCount(const CrossThreadCount &) = delete;
    CrossThreadCount &operator=(const CrossThreadCount &) = delete;

    int count() const { return m_count.load(); }

private:
    QObject m_context;
    std::atomic<int> m_count {0};
    QMetaObject::Connection m_connection;
};
