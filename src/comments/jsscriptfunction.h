#pragma once

#include "comments/scriptfunction.h"

// The script engine behind ScriptFunction: Qt's QJSEngine. Built into
// lib/libtavo_script.so, and into the tests, never into the program library.
std::unique_ptr<ScriptFunction> loadJsScriptFunction(const QString &modulePath, const QString &name,
                                                     QString *error);
