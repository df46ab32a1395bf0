#include "ffmpegprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ffmpegprogram {

QStringList defaultFolders()
{
    return {QCoreApplication::applicationDirPath(), QStringLiteral("/usr/bin")};
}

QString path(const QStringList &folders)
{
    const QStringList candidates = folders.isEmpty() ? defaultFolders() : folders;
    for (const QString &folder : candidates) {
        const QFileInfo program(QDir(folder).absoluteFilePath(QStringLiteral("ffmpeg")));
        if (program.isFile() && program.isExecutable())
            return program.absoluteFilePath();
    }
    return QFileInfo(QDir(candidates.value(0)).absoluteFilePath(QStringLiteral("ffmpeg")))
        .absoluteFilePath();
}

QString fileArgument(const QString &path)
{
    return QStringLiteral("file:") + path;
}

} // namespace ffmpegprogram
