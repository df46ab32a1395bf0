#pragma once

#include "core/uservariable.h"

#include <QProcessEnvironment>

// The environment the user started the program with. The launcher and the
// main process set a few variables for the program's own libraries and
// looks (the bundled library and plug-in folders, the style, the GL
// integration); the programs this one starts (the update program, the
// desktop's opener of links and files, and what that starts) get the
// user's values back instead.
//
// Each variable set so (overrideUserVariable) is listed in "TAVO_SET_ENV"
// (names separated by ':'), and a value the user had is kept as
// "TAVO_USER_ENV_<name>"; both reach the main process through the
// launcher's environment.

// env with every overridden variable as the user had it (unset when the
// user had none), without the bookkeeping variables.
QProcessEnvironment userEnvironment(const QProcessEnvironment &env);
// The same for this process's environment.
QProcessEnvironment userEnvironment();
