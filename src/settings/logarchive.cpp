#include "logarchive.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QTextStream>

#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>
#include <quazip5/quazipnewinfo.h>

namespace LogArchive {

namespace {

constexpr qint64 kChunkBytes = 1 << 20;

bool writeDescription(const QString &path, const QString &description)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qWarning().noquote() << "Couldn't write the problem description to" << path << ":"
                             << file.errorString();
        return false;
    }
    QTextStream stream(&file);
    stream << description;
    stream.flush();
    return stream.status() == QTextStream::Ok && file.flush();
}

// Copies the file into a new entry of the archive, a chunk at a time.
bool addEntry(QuaZip &zip, const QString &name, QFile &file)
{
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name, file.fileName()))) {
        qWarning().noquote() << "Couldn't add" << name << "to the log archive, error"
                             << entry.getZipError();
        return false;
    }
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kChunkBytes);
        if (chunk.isEmpty() || entry.write(chunk) != chunk.size())
            break;
    }
    entry.close();
    return entry.getZipError() == 0;
}

} // namespace

QString descriptionFileName()
{
    return QStringLiteral("user-description.txt");
}

QStringList logFileNames()
{
    QStringList names;
    for (int i = 1; i <= 3; ++i)
        names << QStringLiteral("logs-chat.%1.txt").arg(i);
    names << QStringLiteral("logs-chat.txt");
    for (int i = 1; i <= 3; ++i)
        names << QStringLiteral("logs.%1.txt").arg(i);
    names << QStringLiteral("logs-updater.txt") << QStringLiteral("logs.txt");
    return names;
}

QByteArray build(const QString &folder, bool hasDescription, const QString &description)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate)) {
        qWarning() << "Couldn't start the log archive, error" << zip.getZipError();
        return {};
    }
    QStringList names = logFileNames();
    if (hasDescription
        && writeDescription(folder + QLatin1Char('/') + descriptionFileName(), description))
        names << descriptionFileName();
    for (const QString &name : qAsConst(names)) {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("Couldn't open input file: %s", qUtf8Printable(path));
            continue;
        }
        addEntry(zip, name, file);
    }
    zip.close();
    if (zip.getZipError() != 0)
        qWarning() << "The log archive did not close cleanly, error" << zip.getZipError();
    return bytes;
}

} // namespace LogArchive
