#include "xpacketreader.h"

#include "platform/hotpath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>

namespace {

constexpr std::size_t kHeader = 32;
constexpr std::uint8_t kReply = 1;
constexpr std::uint8_t kGenericEvent = 35;
// No packet of a server comes near this; a length beyond it is taken for a
// broken stream rather than allocated.
constexpr std::size_t kMaxPacket = std::size_t(1) << 26;

} // namespace

XPacketReader::XPacketReader(int fd)
    : m_fd(fd)
    , m_buffer(kInitialBuffer / sizeof(std::uint32_t))
{ }

TAVO_HOT_PATH std::size_t XPacketReader::packetSize() const
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(m_buffer.data()) + m_begin;
    const std::uint8_t type = bytes[0] & 0x7F;
    if (type != kReply && type != kGenericEvent)
        return kHeader;
    std::uint32_t words = 0;
    std::memcpy(&words, bytes + 4, sizeof words);
    return kHeader + std::size_t(words) * 4;
}

TAVO_HOT_PATH bool XPacketReader::next(Packet &packet)
{
    if (m_end - m_begin < kHeader)
        return false;
    const std::size_t size = packetSize();
    if (m_end - m_begin < size)
        return false;
    packet.data = reinterpret_cast<const std::uint8_t *>(m_buffer.data()) + m_begin;
    packet.size = size;
    m_begin += size;
    if (m_begin == m_end)
        m_begin = m_end = 0; // the next read starts at the front, nothing to move
    return true;
}

TAVO_HOT_PATH bool XPacketReader::fill()
{
    auto *bytes = reinterpret_cast<std::uint8_t *>(m_buffer.data());
    if (m_begin > 0) {
        std::memmove(bytes, bytes + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    std::size_t capacity = m_buffer.size() * sizeof(std::uint32_t);
    const std::size_t needed = m_end >= kHeader ? packetSize() : kHeader;
    if (needed > kMaxPacket)
        return false;
    if (needed > capacity || m_end == capacity) {
        m_buffer.resize((std::max(needed, 2 * capacity) + 3) / sizeof(std::uint32_t));
        bytes = reinterpret_cast<std::uint8_t *>(m_buffer.data());
        capacity = m_buffer.size() * sizeof(std::uint32_t);
    }
    for (;;) {
        const ssize_t got = recv(m_fd, bytes + m_end, capacity - m_end, 0);
        if (got > 0) {
            m_end += std::size_t(got);
            return true;
        }
        if (got == 0)
            return false; // the server closed the connection
        if (errno == EINTR)
            continue;
        // Only a non-blocking socket comes back empty-handed: it waits here
        // until there is something to read, then reads again.
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitReadable())
            return false;
    }
}

bool XPacketReader::waitReadable() const
{
    pollfd fd = {m_fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&fd, 1, -1);
    } while (ready < 0 && errno == EINTR);
    // An end or error of the connection is the next read's to report.
    return ready > 0;
}
