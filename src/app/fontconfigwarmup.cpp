#include "fontconfigwarmup.h"

#include <future>

#include <dlfcn.h>
#include <malloc.h>

FontConfigWarmUp::FontConfigWarmUp()
{
    std::promise<void> loaded;
    std::future<void> isLoaded = loaded.get_future();
    // The program file links Qt Core alone: fontconfig is looked up here,
    // and a system without it simply has nothing to warm up.
    m_thread = std::thread(
        [](std::promise<void> done) {
            void *library = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_LOCAL);
            using Init = int (*)();
            const auto init = library ? reinterpret_cast<Init>(dlsym(library, "FcInit")) : nullptr;
            done.set_value();
            if (init)
                init();
        },
        std::move(loaded));
    isLoaded.wait();
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    finish();
}

void FontConfigWarmUp::finish()
{
    if (!m_thread.joinable())
        return;
    m_thread.join();
    // The thread allocated from a heap of its own, which keeps the pages of
    // what the parser freed (a tenth of a megabyte) for threads to come.
    malloc_trim(0);
}
