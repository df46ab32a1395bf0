#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The log files of one folder packed into a zip archive held in memory:
// each file an entry of its bare name, deflated, with its modification time
// and permissions. Safe to run on any thread; it touches nothing but the
// folder.
namespace LogArchive {

// "user-description.txt": the user's description of the problem.
QString descriptionFileName();
// The files packed, in this order; absent ones are left out.
QStringList logFileNames();

// Writes the description file first when hasDescription (a file that
// cannot be written is left out, with a log line), then packs every file
// of logFileNames() that can be read, and the description last. A file
// that cannot be read is left out with the warning "Couldn't open input
// file: <path>".
QByteArray build(const QString &folder, bool hasDescription, const QString &description);

} // namespace LogArchive
