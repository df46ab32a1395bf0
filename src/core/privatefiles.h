#pragma once

#include <QString>

// Files that hold the user's data (databases, logs, settings) are readable
// by their owner only, and so are the folders that hold them.

// Creates the file when missing, with mode 0600, and narrows an existing
// one to that; never follows a symbolic link. False with a log line when the
// file cannot be made private.
bool makePrivateFile(const QString &path);
// Creates the folder with its missing parents and gives the folder itself
// mode 0700.
bool makePrivateFolder(const QString &path);
// The same for the application's settings file and its folder.
void makeSettingsFilePrivate();
