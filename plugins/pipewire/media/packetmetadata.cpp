#include "media/packetmetadata.h"

#include <QDebug>

void writePacketTail(QDebug &debug, int bufferSize, const PacketMetadata &metadata)
{
    const double timeBase = metadata.timeBase.value();
    debug << ",bufferSize=" << bufferSize << ",id=" << metadata.id << ",pts=" << metadata.pts << "("
          << double(metadata.pts) * timeBase << ")"
          << ",timeBase=" << timeBase << ",index=" << metadata.index << ")";
}
