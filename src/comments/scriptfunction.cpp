#include "scriptfunction.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

namespace {

ScriptFunctionLoader &registeredLoader()
{
    static ScriptFunctionLoader loader = nullptr;
    return loader;
}

// The engine library of the program folder, loaded at the first call and
// kept to the end (its functions live as long as the process). Null, with
// *error, when it cannot be loaded; not tried again.
ScriptFunctionLoader libraryLoader(QString *error)
{
    static QString failure;
    static const ScriptFunctionLoader loader = [] {
        const QString path
            = QCoreApplication::applicationDirPath() + QStringLiteral("/lib/libtavo_script.so");
        void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            failure = QStringLiteral("no script engine: %1").arg(QString::fromLocal8Bit(dlerror()));
            return ScriptFunctionLoader(nullptr);
        }
        const auto entry
            = reinterpret_cast<ScriptModuleEntry>(dlsym(library, ScriptModuleEntryName));
        if (!entry) {
            failure = QStringLiteral("no script engine in %1").arg(path);
            return ScriptFunctionLoader(nullptr);
        }
        return entry();
    }();
    if (!loader)
        *error = failure;
    return loader;
}

} // namespace

void setScriptFunctionLoader(ScriptFunctionLoader loader)
{
    registeredLoader() = loader;
}

std::unique_ptr<ScriptFunction> loadScriptFunction(const QString &modulePath, const QString &name,
                                                   QString *error)
{
    ScriptFunctionLoader loader = registeredLoader();
    if (!loader)
        loader = libraryLoader(error);
    if (!loader)
        return {};
    return loader(modulePath, name, error);
}
