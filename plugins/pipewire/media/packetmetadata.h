#pragma once

#include "media/fracfps.h"

#include <QtGlobal>

class QDebug;

// Where a packet stands in its stream, the same for every kind of packet:
// its number (-1: none), its presentation time in units of its time base,
// and the index of its stream (-1: none).
struct PacketMetadata
{
    qint64 id = -1;
    qint64 pts = 0;
    FracFps timeBase;
    int index = -1;
};

// The end of a packet's debug text, after its caps: its buffer size and its
// metadata, with the presentation time also in seconds.
void writePacketTail(QDebug &debug, int bufferSize, const PacketMetadata &metadata);
