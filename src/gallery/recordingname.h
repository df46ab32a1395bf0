#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What the file name of a recording says: "Tavo_ddMM_hhmm.mp4" or
// "Tavo_ddMM_hhmm_ss.mp4", optionally behind "contiuous_" (the continuous
// recorder's prefix, spelt so on disk).
namespace RecordingName {

// The name without its prefixes and ".mp4", split at "_" (empty parts kept).
QStringList parts(const QString &fileName);
// Whether the recordings lists the file: its name has at least two parts.
bool isListed(const QString &fileName);
// The date and time the name gives, in the year given; invalid when the
// name has fewer than two parts or does not read as a date.
QDateTime date(const QString &fileName, int year);

} // namespace RecordingName
