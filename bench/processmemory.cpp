#include "processmemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

ProcessMemory processMemory()
{
    ProcessMemory m;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields.first() == "VmRSS:")
            m.rssMiB = fields.at(1).toDouble() / 1024.0;
        else if (fields.first() == "VmHWM:")
            m.hwmMiB = fields.at(1).toDouble() / 1024.0;
    }
    return m;
}
