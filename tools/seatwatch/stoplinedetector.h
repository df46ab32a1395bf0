#pragma once

#include <cstddef>

// Finds the line "stop" in what arrives on standard input. Input is taken in
// pieces as a 512-byte line buffer delivers them: a line feed ends a piece,
// and so does the 511th byte of a longer line. Only a piece that is exactly
// the four letters and a line feed counts.
class StopLineDetector
{
public:
    static constexpr std::size_t PieceSize = 511;

    // Feeds bytes; true as soon as a stop piece has been seen.
    bool feed(const char *data, std::size_t size);

private:
    std::size_t m_length = 0; // bytes of the current piece so far
    bool m_matches = true; // the current piece is still a prefix of "stop\n"
};
