#include "threadfolders.h"

#include <QDir>
#include <QFile>

QStringList threadFolders(const QByteArray &name)
{
    QStringList folders;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            folders << tasks.filePath(task);
    }
    return folders;
}
