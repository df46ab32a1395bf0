#pragma once

#include <QList>
#include <QString>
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
