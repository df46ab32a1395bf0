#pragma once

#include <QtGlobal>

#include <deque>
#include <functional>

struct AVPacket;

// The packet rate of buffer-mode recordings, measured over 10-second
// periods. One meter serves the whole process, so a new continuous
// recording starts with the capacity the last one measured.
class PacketRateMeter
{
public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    static PacketRateMeter &shared();

    explicit PacketRateMeter(Clock clock = {});

    // Packets the buffer keeps: about 130 s at the measured rate.
    int capacity() const { return m_capacity; }
    // Counts one packet. True when this packet closed a 10-second period
    // (and the capacity was measured again).
    bool count();

private:
    Clock m_clock;
    int m_counter = -1;
    qint64 m_periodStart = 0;
    int m_capacity = 2000;
};

// Encoded packets kept in memory, oldest first. The buffer owns its
// copies. Packets are dropped in whole groups of pictures (a key frame and
// what follows up to the next one), so what stays always starts at a key
// frame once a cut was made.
class PacketBuffer
{
public:
    // Memory held by the packets' data is kept under this many bytes.
    static constexpr qint64 kDefaultByteCap = 256ll * 1024 * 1024;

    explicit PacketBuffer(qint64 byteCap = kDefaultByteCap);
    ~PacketBuffer();
    PacketBuffer(const PacketBuffer &) = delete;
    PacketBuffer &operator=(const PacketBuffer &) = delete;

    // Above `capacity` packets: drops the first packet and the rest of its
    // group; without a later key frame everything goes.
    void trimToCapacity(int capacity);
    // Keeps a copy of the packet; then drops the oldest groups while the
    // bytes pass the cap and a later group exists.
    void append(const AVPacket *packet);

    int size() const { return int(m_packets.size()); }
    bool isEmpty() const { return m_packets.empty(); }
    qint64 bytes() const { return m_bytes; }
    qint64 byteCap() const { return m_byteCap; }
    // Index of the first key-frame packet, -1 when there is none.
    int firstKeyFrame() const;
    AVPacket *at(int index) const { return m_packets[std::size_t(index)]; }
    // Hands the first packet to the caller (free it with av_packet_free).
    AVPacket *takeFirst();
    void clear();

private:
    void dropFirstGroup();
    int nextKeyFrameAfterFirst() const;

    std::deque<AVPacket *> m_packets;
    qint64 m_bytes = 0;
    qint64 m_byteCap;
};
