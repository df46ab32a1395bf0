#pragma once

// FFmpeg's libraries are loaded when the program first calls one of their
// functions, not when it starts: most sessions never record or transcode,
// and the libraries with everything they depend on are some 160 shared
// objects. libavfunctions.cpp defines every FFmpeg function the program
// calls; each looks its library's function up here on its first call.
namespace LibavLoader {

enum Library { Util, Codec, Format, Device, Scale, Resample };

// The library's function name, loading the library first; null (and one log
// line per library) when the library or the function is not there.
void *symbol(Library library, const char *name);

// Whether the library has been loaded.
bool isLoaded(Library library);

} // namespace LibavLoader
