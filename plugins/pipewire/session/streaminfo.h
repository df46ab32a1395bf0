#pragma once

#include <QList>
#include <QMetaType>
#include <QRect>

// One screen of a screen-cast session: the PipeWire node that carries its
// picture and the screen's place on the desktop.
struct StreamInfo
{
    quint32 nodeId = 0;
    quint32 sourceType = 0;
    QRect geometry;

    bool operator==(const StreamInfo &other) const
    {
        return nodeId == other.nodeId && sourceType == other.sourceType
            && geometry == other.geometry;
    }
};

Q_DECLARE_METATYPE(StreamInfo)
