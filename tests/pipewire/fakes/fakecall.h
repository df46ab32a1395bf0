#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// One method call that a fake service received, with its arguments
// demarshalled: dictionaries as QVariantMap, object paths as QDBusObjectPath.
struct FakeCall
{
    QString path;
    QString interface;
    QString member;
    QVariantList args;

    // The argument at index as a dictionary (options of the portal's calls).
    QVariantMap options(int index) const;
};

QVariantList demarshalledArguments(const QVariantList &arguments);
QStringList members(const QList<FakeCall> &calls);
// A dictionary as "key=type:value ..." in key order, without the keys in skip:
// D-Bus types matter to the services, and QVariant's == ignores them.
QString describeOptions(const QVariantMap &map, const QStringList &skip = {"handle_token"});
// The number of a handle token "tavou<n>", or -1 for anything else.
qint64 tokenNumber(const QVariant &token);
