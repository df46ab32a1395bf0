#pragma once

#include "comments/scriptinterface.h"

#include <QString>

#include <memory>

// The engine of this program, which then loads no library.
void setScriptFunctionLoader(ScriptFunctionLoader loader);
// Through the registered engine, else the library's (loaded once).
std::unique_ptr<ScriptFunction> loadScriptFunction(const QString &modulePath, const QString &name,
                                                   QString *error);
