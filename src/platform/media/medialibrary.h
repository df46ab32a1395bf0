#pragma once

#include "mediamodule.h"

#include <QString>

// The sound and video library in the program folder
// (lib/libtavo_media.so): loaded at the first call and, loaded or not, not
// tried again; a failed load is logged once. The dynamic loader keeps the
// library to the end of the process.
namespace MediaLibrary {

// The library's entry points; null, with *error, when the library cannot
// be loaded or has no entry.
const MediaModule *module(QString *error = nullptr);

// The library of a program that links it, which then loads none. Called by
// that program's static initialiser.
void registerLinked(const MediaModule *module);

// Whether the library has been loaded or registered.
bool isLoaded();

} // namespace MediaLibrary
