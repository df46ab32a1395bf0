#include "packetbuffer.h"

#include "core/globals.h"
#include "core/globals_tables.h"

#include <QElapsedTimer>

extern "C" {
#include <libavcodec/packet.h>
}

#include <cmath>
#include <memory>

namespace {

constexpr qint64 kPeriodMs = 10000;

bool isKeyFrame(const AVPacket *packet)
{
    return packet->flags & AV_PKT_FLAG_KEY;
}

} // namespace

PacketRateMeter &PacketRateMeter::shared()
{
    return Globals::instance().tables().packetRate;
}

PacketRateMeter::PacketRateMeter(Clock clock)
    : m_clock(std::move(clock))
{
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] {
            return timer->elapsed();
        };
    }
}

bool PacketRateMeter::count()
{
    if (m_counter == -1) {
        m_counter = 0;
        m_periodStart = m_clock();
    }
    ++m_counter;
    const qint64 now = m_clock();
    if (now - m_periodStart <= kPeriodMs)
        return false;
    m_periodStart = now;
    if (m_counter > 0)
        m_capacity = qMax(100, int(std::floor(m_counter * 13 * 0.01)) * 100);
    m_counter = 0;
    return true;
}

PacketBuffer::PacketBuffer(qint64 byteCap)
    : m_byteCap(byteCap)
{ }

PacketBuffer::~PacketBuffer()
{
    clear();
}

void PacketBuffer::trimToCapacity(int capacity)
{
    if (size() > capacity)
        dropFirstGroup();
}

void PacketBuffer::append(const AVPacket *packet)
{
    AVPacket *copy = av_packet_clone(packet);
    if (!copy)
        return;
    m_packets.push_back(copy);
    m_bytes += copy->size;
    while (m_bytes > m_byteCap && nextKeyFrameAfterFirst() > 0)
        dropFirstGroup();
}

int PacketBuffer::firstKeyFrame() const
{
    for (std::size_t i = 0; i < m_packets.size(); ++i)
        if (isKeyFrame(m_packets[i]))
            return int(i);
    return -1;
}

AVPacket *PacketBuffer::takeFirst()
{
    AVPacket *packet = m_packets.front();
    m_packets.pop_front();
    m_bytes -= packet->size;
    return packet;
}

void PacketBuffer::clear()
{
    while (!m_packets.empty()) {
        AVPacket *packet = takeFirst();
        av_packet_free(&packet);
    }
}

int PacketBuffer::nextKeyFrameAfterFirst() const
{
    for (std::size_t i = 1; i < m_packets.size(); ++i)
        if (isKeyFrame(m_packets[i]))
            return int(i);
    return -1;
}

void PacketBuffer::dropFirstGroup()
{
    if (m_packets.empty())
        return;
    const int next = nextKeyFrameAfterFirst();
    const int drop = next < 0 ? size() : next;
    for (int i = 0; i < drop; ++i) {
        AVPacket *packet = takeFirst();
        av_packet_free(&packet);
    }
}
