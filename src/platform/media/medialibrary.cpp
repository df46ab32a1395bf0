#include "medialibrary.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace {

struct LibraryState
{
    std::once_flag loaded;
    std::atomic<const MediaModule *> module {nullptr};
    QString failure;
};

LibraryState &state()
{
    static LibraryState library;
    return library;
}

void load(LibraryState &library)
{
    if (library.module)
        return;
    const QString path
        = QCoreApplication::applicationDirPath() + QStringLiteral("/lib/libtavo_media.so");
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        library.failure = QStringLiteral("no sound and video library: %1")
                              .arg(QString::fromLocal8Bit(dlerror()));
    } else if (const auto entry
               = reinterpret_cast<MediaModuleEntry>(dlsym(handle, MediaModuleEntryName))) {
        library.module = entry();
    }
    if (!library.module) {
        if (library.failure.isEmpty())
            library.failure = QStringLiteral("no sound and video library in %1").arg(path);
        qWarning().noquote() << "MediaLibrary:" << library.failure;
    }
}

} // namespace

namespace MediaLibrary {

const MediaModule *module(QString *error)
{
    LibraryState &library = state();
    std::call_once(library.loaded, [&library] { load(library); });
    const MediaModule *found = library.module;
    if (!found && error)
        *error = library.failure;
    return found;
}

void registerLinked(const MediaModule *module)
{
    state().module = module;
}

bool isLoaded()
{
    return state().module != nullptr;
}

} // namespace MediaLibrary
