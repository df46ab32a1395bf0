#include "fuzzinput.h"

#include <algorithm>

FuzzInput::FuzzInput(const std::uint8_t *data, std::size_t size)
    : m_data(data)
    , m_size(data ? size : 0)
{ }

std::uint8_t FuzzInput::byte()
{
    if (m_size == 0)
        return 0;
    --m_size;
    return *m_data++;
}

std::uint16_t FuzzInput::u16()
{
    const std::uint16_t low = byte();
    return std::uint16_t(low | std::uint16_t(byte()) << 8);
}

std::uint32_t FuzzInput::u32()
{
    const std::uint32_t low = u16();
    return low | std::uint32_t(u16()) << 16;
}

int FuzzInput::pick(int count)
{
    return int(byte()) % count;
}

QByteArray FuzzInput::take(std::size_t n)
{
    n = std::min(n, m_size);
    const QByteArray out(reinterpret_cast<const char *>(m_data), int(n));
    m_data += n;
    m_size -= n;
    return out;
}

QByteArray FuzzInput::rest()
{
    return take(m_size);
}
