#include "app/fontconfigwarmup.h"
#include "app/launcher.h"

#include <climits>
#include <cstdio>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// The main process lives in lib/libtavo_main.so beside the program file:
// the program file itself links no Qt, so the launcher, which only starts
// the main process and relays its output, loads none of it, and the main
// process loads every library once, with the program library.
int runMainProcessFromLibrary(int argc, char *argv[])
{
    FontConfigWarmUp fontConfig;
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? size_t(length) : 0);
    path = path.substr(0, path.rfind('/') + 1) + "lib/libtavo_main.so";
    void *library = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "tavo: cannot load the program library: %s\n", dlerror());
        return 1;
    }
    using Entry = int (*)(int, char **, void (*)(void *), void *);
    const auto entry = reinterpret_cast<Entry>(dlsym(library, "tavo_main_process"));
    if (!entry) {
        std::fprintf(stderr, "tavo: %s has no entry: %s\n", path.c_str(), dlerror());
        return 1;
    }
    // Not unloaded: its objects live until the process ends.
    const auto fontsWanted = [](void *warmUp) {
        static_cast<FontConfigWarmUp *>(warmUp)->finish();
    };
    return entry(argc, argv, fontsWanted, &fontConfig);
}

} // namespace

int main(int argc, char *argv[])
{
    if (isMainProcess(argc, argv))
        return runMainProcessFromLibrary(argc, argv);
    return runLauncher(argc, argv);
}
