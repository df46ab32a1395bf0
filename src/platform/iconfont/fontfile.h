#pragma once

#include <QString>

// Registers a font file with the application's font database, as
// QFontDatabase::addApplicationFont does, and returns its id (-1 when the
// file cannot be read or is no font). A font stored uncompressed in the
// program's resources is read where it lies: the database keeps no copy of
// it on the heap.
int addApplicationFontFile(const QString &fileName);

// Has the font database list the system's fonts now. The database lists them
// the first time a font is asked for and then registers every font added
// before that a second time; a program that calls this before it adds its
// fonts has each of them registered once.
void loadFontDatabase();

// The program's icon font (family "Fontello", compiled into its resources),
// registered as start-up registers it: after the system's fonts are listed.
// Its id, -1 when it cannot be registered.
int registerIconFont();
