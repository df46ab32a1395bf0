#pragma once

#include <QString>
#include <QStringList>

// The ffmpeg program that trimming and voice messages run: the copy in the
// application folder, else the system's, always by absolute path.
namespace ffmpegprogram {

// The folders looked in by default, in order (the application folder and
// /usr/bin).
QStringList defaultFolders();
// The first of the folders' programs that is executable (no folders: the
// default ones); when there is none, the path in the first folder (so a
// message can name where it belongs).
QString path(const QStringList &folders = QStringList());
// A file name as ffmpeg must get it: a name that starts with "-" or looks
// like a protocol ("x:") stays a file.
QString fileArgument(const QString &path);

} // namespace ffmpegprogram
