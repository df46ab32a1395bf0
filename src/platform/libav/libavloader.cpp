#include "platform/libav/libavloader.h"

#include <QtGlobal>

extern "C" {
#include <libavcodec/version.h>
#include <libavdevice/version.h>
#include <libavformat/version.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace {

// The sonames the program was built against, so a library of another major
// version (another binary interface) is never taken.
const char *const sonames[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
    "libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
};

constexpr int libraryCount = int(sizeof sonames / sizeof *sonames);

std::mutex loadLock;
std::atomic<void *> handles[libraryCount] {};
bool failed[libraryCount] {}; // guarded by loadLock

void *handle(LibavLoader::Library library)
{
    if (void *loaded = handles[library].load(std::memory_order_acquire))
        return loaded;
    std::lock_guard<std::mutex> lock(loadLock);
    if (void *loaded = handles[library].load(std::memory_order_relaxed))
        return loaded;
    if (failed[library])
        return nullptr;
    void *opened = dlopen(sonames[library], RTLD_NOW | RTLD_LOCAL);
    if (!opened) {
        failed[library] = true;
        qWarning("FFmpeg: cannot load %s: %s", sonames[library], dlerror());
        return nullptr;
    }
    handles[library].store(opened, std::memory_order_release);
    return opened;
}

} // namespace

void *LibavLoader::symbol(Library library, const char *name)
{
    void *library_ = handle(library);
    if (!library_)
        return nullptr;
    void *function = dlsym(library_, name);
    if (!function)
        qWarning("FFmpeg: %s has no function %s", sonames[library], name);
    return function;
}

bool LibavLoader::isLoaded(Library library)
{
    return handles[library].load(std::memory_order_acquire) != nullptr;
}
