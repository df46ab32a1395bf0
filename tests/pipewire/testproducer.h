#pragma once

#include <QColor>
#include <QSize>

#include <pipewire/pipewire.h>
#include <spa/param/video/raw.h>

#include <atomic>

// A video source on the test daemon: frames of one SPA format and size,
// the left half in one colour and the right half in another, with padded
// lines and a chunk offset so that readers must honour both.
class TestProducer
{
public:
    TestProducer(spa_video_format format, const QSize &size, int padding = 0, int offset = 0,
                 spa_fraction rate = {30, 1});
    ~TestProducer();

    // The node id once the source is registered; SPA_ID_INVALID after 5 s.
    quint32 nodeId();
    void setColours(const QColor &left, const QColor &right);
    void setSending(bool sending);
    int framesSent() const;

private:
    static void paramChanged(void *data, uint32_t id, const spa_pod *param);
    static void process(void *data);
    void fill(quint8 *data) const;

    spa_video_format m_format;
    QSize m_size;
    int m_stride;
    int m_offset;
    spa_fraction m_rate;
    pw_thread_loop *m_loop = nullptr;
    pw_context *m_context = nullptr;
    pw_core *m_core = nullptr;
    pw_stream *m_stream = nullptr;
    spa_hook m_listener {};
    std::atomic<QRgb> m_left;
    std::atomic<QRgb> m_right;
    std::atomic<bool> m_sending {true};
    std::atomic<int> m_frames {0};
};
