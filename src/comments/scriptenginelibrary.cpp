#include "scriptenginelibrary.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

ScriptFunctionLoader ScriptEngineLibrary::loader(QString *error)
{
    std::call_once(m_loaded, [this] { load(); });
    if (!m_loader && error)
        *error = m_failure;
    return m_loader;
}

void ScriptEngineLibrary::load()
{
    const QString path
        = QCoreApplication::applicationDirPath() + QStringLiteral("/lib/libtavo_script.so");
    void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        m_failure = QStringLiteral("no script engine: %1").arg(QString::fromLocal8Bit(dlerror()));
        return;
    }
    const auto entry = reinterpret_cast<ScriptModuleEntry>(dlsym(library, ScriptModuleEntryName));
    if (!entry) {
        m_failure = QStringLiteral("no script engine in %1").arg(path);
        return;
    }
    m_loader = entry();
}
