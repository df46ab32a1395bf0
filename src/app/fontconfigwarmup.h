#pragma once

#include <thread>

// Fontconfig builds its configuration the first time anything asks it for a
// font: it parses fonts.conf and every file of conf.d (some fifty XML files
// here) and maps the font caches, about a quarter of the main process's work
// up to its first window. Nothing of that depends on the program, so a thread
// of its own does it while the main thread loads the program library and
// builds the application object. The program's first font call then finds
// the configuration ready.
//
// The constructor returns once the thread has loaded fontconfig (the program
// library needs it too, and the dynamic loader loads one library at a time).
// finish() waits for the configuration; call it before the first font is
// asked for, so that it is not built twice. The destructor finishes as well.
class FontConfigWarmUp
{
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    void finish();

private:
    std::thread m_thread;
};
