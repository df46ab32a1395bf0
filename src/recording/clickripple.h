#pragma once

#include <QHash>
#include <QPixmap>
#include <QVector>
#include <QtGlobal>

#include <mutex>

// The red ring that recorded videos show where the user clicked: it grows and
// fades within about half a second, one image per video frame. The images
// are drawn once per process for every selectable recording frame rate and
// only read afterwards, so capture and encoder threads may look them up
// freely once clickRippleFrames() has run. A recorder builds them before it
// starts the threads that read them.

// The table of ring images per frame rate; the hub holds the process's.
struct RippleFrames
{
    std::once_flag built;
    QHash<int, QVector<QPixmap>> frames;
};

// Builds the table of ring images; only the first call does any work.
void clickRippleFrames();
// The ring image for a click `ageMs` milliseconds old in a recording at
// `fps`; null when the click lies in the future, its ripple is over or the
// frame rate has no ripple.
QPixmap rippleFrame(int fps, qint64 ageMs);
// Whether the ripple of a click `ageMs` old has been shown completely (at
// once for a frame rate without ripple).
bool isRippleFinished(int fps, qint64 ageMs);
// The side of the ring images in pixels.
int rippleSide();
