#include "platform/sharedlibrary/sharedlibrary.h"

#include <QtGlobal>

#include <dlfcn.h>

void *SharedLibrary::open(const char *what, const char *soname)
{
    void *library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        qWarning("%s: cannot load %s: %s", what, soname, dlerror());
    return library;
}

void *SharedLibrary::symbol(void *library, const char *what, const char *name)
{
    void *address = dlsym(library, name);
    if (!address)
        qWarning("%s: the library has no symbol %s", what, name);
    return address;
}
