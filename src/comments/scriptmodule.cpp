// The entry of lib/libtavo_script.so, the script engine that the program
// loads with the first comment whose addresses it links.
#include "comments/jsscriptfunction.h"

extern "C" __attribute__((visibility("default"))) ScriptFunctionLoader tavo_script_function_loader()
{
    return &loadJsScriptFunction;
}
