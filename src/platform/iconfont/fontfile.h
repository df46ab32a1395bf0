#pragma once

#include <QString>

// Registers a font file with the application's font database, as
// QFontDatabase::addApplicationFont does, and returns its id (-1 when the
// file cannot be read or is no font). A font stored uncompressed in the
// program's resources is read where it lies: the database keeps no copy of
// it on the heap.
int addApplicationFontFile(const QString &fileName);
