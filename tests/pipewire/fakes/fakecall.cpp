#include "fakecall.h"

#include <QDBusArgument>
#include <QDBusMetaType>

QVariantMap FakeCall::options(int index) const
{
    return args.value(index).toMap();
}

QVariantList demarshalledArguments(const QVariantList &arguments)
{
    QVariantList result;
    for (const QVariant &arg : arguments) {
        if (arg.userType() == qMetaTypeId<QDBusArgument>()
            && arg.value<QDBusArgument>().currentSignature() == QLatin1String("a{sv}"))
            result.append(qdbus_cast<QVariantMap>(arg.value<QDBusArgument>()));
        else
            result.append(arg);
    }
    return result;
}

QStringList members(const QList<FakeCall> &calls)
{
    QStringList names;
    for (const FakeCall &call : calls)
        names.append(call.member);
    return names;
}
