#pragma once

#include <QString>
#include <QStringList>

// The ffmpeg program that trimming and voice messages run: the copy in the
// application folder, else the system's, always by absolute path.
namespace ffmpegprogram {

// The first folder's program that is executable; when there is none, the
// path in the application folder (so a message can name where it belongs).
QString path();
// The folders looked in, in order (the application folder and /usr/bin).
QStringList folders();
// Replaces the folders looked in; an empty list restores them.
void setFolders(const QStringList &folders);
// A file name as ffmpeg must get it: a name that starts with "-" or looks
// like a protocol ("x:") stays a file.
QString fileArgument(const QString &path);

} // namespace ffmpegprogram
