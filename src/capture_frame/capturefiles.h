#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

class QFile;

// The files the capture window writes for the user: "Tavo_ddMM_HHmm" of
// the time of the capture in the recordings folder, then "_2", "_3"... for
// further captures of the same minute.
namespace CaptureFiles {

// The folder, "/" and "Tavo_" with day, month, hour and minute.
QString baseName(const QString &folder, const QDateTime &when);

// The name the counting rule gives: n is one more than the files of the
// folder with that suffix whose path holds the base; "_n" is added for n
// above 1.
QString countedName(const QString &folder, const QDateTime &when, const QString &suffix);

enum class Failure { None, Folder, File };

// Creates the file of the counted name, never one that exists: a taken
// name moves on to the next number. Makes the folder (one level) when it
// is missing. On failure returns null and tells which step failed. Runs on
// any thread.
std::unique_ptr<QFile> createNew(const QString &folder, const QDateTime &when,
                                 const QString &suffix, Failure *failure);

} // namespace CaptureFiles
