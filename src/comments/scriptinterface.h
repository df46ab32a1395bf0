#pragma once

#include <QString>

#include <memory>

// One function that an ECMAScript module exports, run in a script engine of
// its own. The engine (Qt's QML library: megabytes of code and relocations
// that a start does not need) is linked into lib/libtavo_script.so beside
// the program file, which the first module loads; programs that link the
// engine themselves register it instead (setScriptFunctionLoader).
class ScriptFunction
{
public:
    virtual ~ScriptFunction() = default;
    // Calls the function with one text. False, with *result the error text,
    // when the call failed or gave no text.
    virtual bool call(const QString &argument, QString *result) = 0;
    // Gives back what earlier calls left in the engine.
    virtual void collectGarbage() = 0;
};

// Imports the module at modulePath and takes its export `name`; null with
// *error when the module cannot be imported or exports no such function.
using ScriptFunctionLoader
    = std::unique_ptr<ScriptFunction> (*)(const QString &modulePath, const QString &name,
                                          QString *error);

// The C entry of lib/libtavo_script.so, which gives its loader.
using ScriptModuleEntry = ScriptFunctionLoader (*)();
constexpr const char *ScriptModuleEntryName = "tavo_script_function_loader";
