#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Reads a fuzz input front to back: small numbers that steer a target (which
// parser, which status, which chunk sizes) and the bytes for the parser.
// Reads past the end give zeros and empty arrays, so every input is usable.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size);

    bool atEnd() const { return m_size == 0; }
    std::size_t left() const { return m_size; }

    std::uint8_t byte();
    std::uint16_t u16();
    std::uint32_t u32();
    // A value from 0 to count - 1 (count > 0), from one byte.
    int pick(int count);
    // The next n bytes, or fewer at the end.
    QByteArray take(std::size_t n);
    // Everything not read yet.
    QByteArray rest();

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
};
