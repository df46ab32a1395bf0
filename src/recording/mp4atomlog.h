#pragma once

class QFile;

// Logs the atoms of an MP4 file opened for reading (descending into the
// container atoms) and then the container metadata that the demuxer reads.
// Writes nothing; closes the file. Malformed atoms only change what is
// logged: the walk advances by at least one atom header each step.
void logMp4Atoms(QFile &file);
