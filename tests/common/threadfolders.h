#pragma once

#include <QByteArray>
#include <QStringList>

// The folders under /proc/self/task of this process's threads whose name
// (the kernel's copy, at most 15 characters) is name: where their state,
// times and context switches can be read.
QStringList threadFolders(const QByteArray &name);
