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

QString describeOptions(const QVariantMap &map, const QStringList &skip)
{
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (skip.contains(it.key()))
            continue;
        QString type = QString::fromLatin1(it->typeName());
        if (it->userType() == QMetaType::UInt)
            type = "u";
        else if (it->userType() == QMetaType::Bool)
            type = "b";
        else if (it->userType() == QMetaType::QString)
            type = "s";
        parts << it.key() + "=" + type + ":" + it->toString();
    }
    return parts.join(' ');
}

qint64 tokenNumber(const QVariant &token)
{
    const QString text = token.toString();
    bool ok = false;
    const qint64 number = text.startsWith("tavou") ? text.mid(5).toLongLong(&ok) : -1;
    return ok ? number : -1;
}
