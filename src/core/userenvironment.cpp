#include "userenvironment.h"

#include <QStringList>

namespace {

const QString kSetNames = QStringLiteral("TAVO_SET_ENV");
const QString kUserPrefix = QStringLiteral("TAVO_USER_ENV_");

QStringList setNames(const QString &list)
{
    return list.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

} // namespace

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
