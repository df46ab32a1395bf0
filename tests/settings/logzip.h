#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>
#include <quazip5/quazipfileinfo.h>

// The entries of a zip archive held in memory, in their order, for the
// tests of the log sending.
namespace LogZip {

struct Entry
{
    QString name;
    QByteArray data;
    int method = -1; // 8: deflated
};

// Empty when the bytes are no zip archive.
inline QList<Entry> entries(QByteArray bytes)
{
    QList<Entry> list;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return list;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        QuaZipFile file(&zip);
        file.open(QIODevice::ReadOnly);
        list.append({info.name, file.readAll(), int(info.method)});
        file.close();
    }
    return list;
}

inline QStringList names(const QList<Entry> &list)
{
    QStringList result;
    for (const Entry &entry : list)
        result << entry.name;
    return result;
}

} // namespace LogZip
