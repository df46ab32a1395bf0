#pragma once

#include "comments/scriptinterface.h"

#include <QString>

#include <mutex>

// The script engine's library in the program folder (lib/libtavo_script.so):
// loaded at the first call of loader() and, loaded or not, not tried again.
// The dynamic loader keeps the library to the end of the process, so its
// loader stays callable after this object is gone. The hub holds the one
// the comments use.
class ScriptEngineLibrary
{
public:
    // The library's loader; null, with *error, when the library cannot be
    // loaded or has no entry.
    ScriptFunctionLoader loader(QString *error);

private:
    void load();

    std::once_flag m_loaded;
    ScriptFunctionLoader m_loader = nullptr;
    QString m_failure;
};
