// Programs that link the script engine themselves (the tests, benchmarks
// and fuzzers) register it at start, so that they load no library.
#include "comments/jsscriptfunction.h"

namespace {

struct Registration
{
    Registration() { setScriptFunctionLoader(&loadJsScriptFunction); }
};

Registration registration;

} // namespace
