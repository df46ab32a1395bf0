// Programs that link the sound and video library themselves (the tests,
// benchmarks and fuzzers) register it at start, so that they load no
// library.
#include "qtmediamodule.h"

#include "platform/media/medialibrary.h"

namespace {

struct Registration
{
    Registration() { MediaLibrary::registerLinked(qtMediaModule()); }
};

const Registration registration;

} // namespace
