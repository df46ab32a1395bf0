#include "capture_frame/capturefiles.h"

#include <QDir>
#include <QFile>

namespace CaptureFiles {

namespace {

constexpr int kMaxTries = 10000;

QString numbered(const QString &base, int n, const QString &suffix)
{
    return QStringLiteral("%1%2.%3").arg(base, n > 1 ? QStringLiteral("_%1").arg(n) : QString(),
                                         suffix);
}

int countFrom(const QString &folder, const QString &base, const QString &suffix)
{
    const QFileInfoList files
        = QDir(folder).entryInfoList({QStringLiteral("*.") + suffix}, QDir::Files, QDir::NoSort);
    int n = 1;
    for (const QFileInfo &file : files)
        if (file.absoluteFilePath().contains(base))
            ++n;
    return n;
}

} // namespace

QString baseName(const QString &folder, const QDateTime &when)
{
    return folder + QLatin1Char('/') + when.toString(QStringLiteral("'Tavo_'ddMM'_'HHmm"));
}

QString countedName(const QString &folder, const QDateTime &when, const QString &suffix)
{
    const QString base = baseName(folder, when);
    return numbered(base, countFrom(folder, base, suffix), suffix);
}

std::unique_ptr<QFile> createNew(const QString &folder, const QDateTime &when,
                                 const QString &suffix, Failure *failure)
{
    *failure = Failure::None;
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        *failure = Failure::Folder;
        return nullptr;
    }
    const QString base = baseName(folder, when);
    int n = countFrom(folder, base, suffix);
    for (int tries = 0; tries < kMaxTries; ++tries, ++n) {
        auto file = std::make_unique<QFile>(numbered(base, n, suffix));
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file;
        if (!file->exists())
            break; // not taken, just not writable
    }
    *failure = Failure::File;
    return nullptr;
}

} // namespace CaptureFiles
