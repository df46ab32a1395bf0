#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the packets an X server sends on a connection straight from its
// socket: replies (32 bytes and their length in words), errors and events
// (32 bytes; generic events with their length too). fill() waits for the
// next bytes, next() hands over the complete packets that came, in order; a
// packet cut by the end of a read waits in the buffer for the rest of it.
// On a blocking socket fill() is one read that waits. A socket left
// non-blocking (XCB makes its own so) works too: a read that finds nothing
// yet is followed by a wait for the socket to become readable and a second
// read, two calls where one does on a blocking socket. The reader owns
// nothing but its buffer: the connection belongs to whoever opened it.
class XPacketReader
{
public:
    struct Packet
    {
        const std::uint8_t *data = nullptr; // 4-byte aligned
        std::size_t size = 0;
    };

    // Bytes the buffer starts with; it grows for a larger packet.
    static constexpr std::size_t kInitialBuffer = 1 << 14;

    explicit XPacketReader(int fd);

    // Waits until more bytes arrive; false when the connection ended or
    // failed (the packets in hand stay readable).
    bool fill();
    // The next complete packet; valid until the next fill().
    bool next(Packet &packet);

private:
    // The size of the packet at m_begin, once its first 32 bytes are in.
    std::size_t packetSize() const;
    // Waits until the socket has something to read or ended; false when the
    // wait failed.
    bool waitReadable() const;

    int m_fd;
    // Words keep every packet aligned for the reads of its fields.
    std::vector<std::uint32_t> m_buffer;
    std::size_t m_begin = 0; // bytes handed over already
    std::size_t m_end = 0; // bytes read
};
