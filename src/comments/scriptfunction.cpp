#include "scriptfunction.h"

#include "comments/scriptenginelibrary.h"
#include "core/globals.h"
#include "core/globals_tables.h"

namespace {

ScriptFunctionLoader &registeredLoader()
{
    static ScriptFunctionLoader loader = nullptr;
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
        loader = Globals::instance().tables().scriptEngine.loader(error);
    if (!loader)
        return {};
    return loader(modulePath, name, error);
}
