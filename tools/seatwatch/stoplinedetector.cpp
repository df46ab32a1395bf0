#include "stoplinedetector.h"

namespace {
constexpr char StopLine[] = "stop\n";
constexpr std::size_t StopLength = sizeof StopLine - 1;
} // namespace

bool StopLineDetector::feed(const char *data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        m_matches = m_matches && m_length < StopLength && StopLine[m_length] == c;
        ++m_length;
        if (c == '\n') {
            if (m_matches && m_length == StopLength)
                return true;
            m_length = 0;
            m_matches = true;
        } else if (m_length == PieceSize) {
            m_length = 0;
            m_matches = true;
        }
    }
    return false;
}
