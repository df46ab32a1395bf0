// The input helper's output as tavo reads it: the byte stream is cut into
// records, and each record goes to the key and mouse handlers of the input
// hook, wired as the activity tracker wires them.
//
// Input: one byte n, then the stream, delivered in pieces of n + 1 bytes (the
// pipe hands over whatever the helper has written so far).

#include "fuzzapp.h"
#include "fuzzinput.h"

#include "core/globals.h"
#include "core/inputhelperbinding.h"
#include "tracking/keymouseeventstracker.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::startApp();
    KeyMouseEventsTracker::instance(); // connects itself to every new binding
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::size_t piece = std::size_t(input.byte()) + 1;
    InputHelperBinding binding; // with fresh gates of its own
    emit Globals::instance().inputHelperCreated(&binding);
    while (!input.atEnd())
        binding.takeOutput(input.take(piece));
    return 0;
}
