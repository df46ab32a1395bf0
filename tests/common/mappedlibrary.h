#pragma once

#include <QFile>

// Whether this process has a file mapped whose path contains name: a
// library's file name ("/libfoo.so") tells whether it has been loaded.
inline bool isMapped(const char *name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}
