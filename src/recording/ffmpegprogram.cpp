#include "ffmpegprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ffmpegprogram {

namespace {

QStringList &overrideFolders()
{
    static QStringList folders;
    return folders;
}

} // namespace

QStringList folders()
{
    if (!overrideFolders().isEmpty())
        return overrideFolders();
    return {QCoreApplication::applicationDirPath(), QStringLiteral("/usr/bin")};
}

void setFolders(const QStringList &list)
{
    overrideFolders() = list;
}

QString path()
{
    const QStringList candidates = folders();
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
