#include "userenvironment.h"

#include <QByteArray>
#include <QStringList>

namespace {

const QString kSetNames = QStringLiteral("TAVO_SET_ENV");
const QString kUserPrefix = QStringLiteral("TAVO_USER_ENV_");

QStringList setNames(const QString &list)
{
    return list.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

} // namespace

void overrideUserVariable(QProcessEnvironment &env, const QString &name, const QString &value)
{
    QStringList names = setNames(env.value(kSetNames));
    if (!names.contains(name)) {
        names << name;
        env.insert(kSetNames, names.join(QLatin1Char(':')));
        if (env.contains(name))
            env.insert(kUserPrefix + name, env.value(name));
    }
    env.insert(name, value);
}

void overrideUserVariable(const char *name, const QByteArray &value)
{
    const QString key = QString::fromLatin1(name);
    QStringList names = setNames(qEnvironmentVariable("TAVO_SET_ENV"));
    if (!names.contains(key)) {
        names << key;
        qputenv("TAVO_SET_ENV", names.join(QLatin1Char(':')).toLocal8Bit());
        if (qEnvironmentVariableIsSet(name))
            qputenv((QByteArrayLiteral("TAVO_USER_ENV_") + name).constData(), qgetenv(name));
    }
    qputenv(name, value);
}

QProcessEnvironment userEnvironment(const QProcessEnvironment &env)
{
    QProcessEnvironment user = env;
    for (const QString &name : setNames(env.value(kSetNames))) {
        if (env.contains(kUserPrefix + name))
            user.insert(name, env.value(kUserPrefix + name));
        else
            user.remove(name);
    }
    user.remove(kSetNames);
    for (const QString &key : env.keys()) {
        if (key.startsWith(kUserPrefix))
            user.remove(key);
    }
    return user;
}

QProcessEnvironment userEnvironment()
{
    return userEnvironment(QProcessEnvironment::systemEnvironment());
}
