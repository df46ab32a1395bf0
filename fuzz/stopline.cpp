// What seatwatch reads on its standard input from the user's tavo: it ends
// on a "stop" line and treats everything else as noise. The detector is
// checked against a plain model: the input splits into pieces that end at a
// line feed or at their 511th byte, and the first piece that is exactly
// "stop\n" ends the helper.
//
// Input: one byte n, then the bytes that arrive, in reads of n + 1 bytes.

#include "fuzzinput.h"

#include "stoplinedetector.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The offset just past the first stop piece, or npos.
std::size_t modelStopEnd(const QByteArray &bytes)
{
    std::string piece;
    for (int i = 0; i < bytes.size(); ++i) {
        piece += bytes[i];
        if (bytes[i] != '\n' && piece.size() < StopLineDetector::PieceSize)
            continue;
        if (piece == "stop\n")
            return std::size_t(i) + 1;
        piece.clear();
    }
    return std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::size_t piece = std::size_t(input.byte()) + 1;
    const QByteArray stream = input.rest();
    const std::size_t expected = modelStopEnd(stream);

    StopLineDetector detector;
    std::size_t readStart = 0;
    std::size_t offset = 0;
    bool stopped = false;
    while (!stopped && offset < std::size_t(stream.size())) {
        const std::size_t n = std::min(piece, std::size_t(stream.size()) - offset);
        readStart = offset;
        stopped = detector.feed(stream.constData() + offset, n);
        offset += n;
    }
    // The read that held the end of the stop piece is the one that stops.
    const bool agree
        = stopped ? expected > readStart && expected <= offset : expected == std::string::npos;
    if (!agree) {
        fprintf(stderr, "stopline: detector and model disagree\n");
        abort();
    }
    return 0;
}
