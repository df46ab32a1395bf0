#include "jsscriptfunction.h"

#include <QJSEngine>
#include <QJSValue>

namespace {

class JsScriptFunction : public ScriptFunction
{
public:
    JsScriptFunction(std::unique_ptr<QJSEngine> engine, QJSValue module, QJSValue function)
        : m_engine(std::move(engine))
        , m_module(std::move(module))
        , m_function(std::move(function))
    { }

    ~JsScriptFunction() override
    {
        // The values go before their engine.
        m_function = QJSValue();
        m_module = QJSValue();
    }

    bool call(const QString &argument, QString *result) override
    {
        const QJSValue value = m_function.call({QJSValue(argument)});
        *result = value.toString();
        return !value.isError() && value.isString();
    }

    void collectGarbage() override { m_engine->collectGarbage(); }

private:
    std::unique_ptr<QJSEngine> m_engine;
    QJSValue m_module;
    QJSValue m_function;
};

} // namespace

std::unique_ptr<ScriptFunction> loadJsScriptFunction(const QString &modulePath, const QString &name,
                                                     QString *error)
{
    auto engine = std::make_unique<QJSEngine>();
    QJSValue module = engine->importModule(modulePath);
    if (module.isError()) {
        *error = QStringLiteral("cannot load %1 : %2").arg(modulePath, module.toString());
        return {};
    }
    QJSValue function = module.property(name);
    if (!function.isCallable()) {
        *error = QStringLiteral("%1 exports no function \"%2\"").arg(modulePath, name);
        return {};
    }
    return std::make_unique<JsScriptFunction>(std::move(engine), std::move(module),
                                              std::move(function));
}
