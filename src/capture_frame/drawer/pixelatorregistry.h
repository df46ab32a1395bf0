#pragma once

#include <QRect>
#include <QVector>

// The process-wide list of pixelated areas that a new pixelated area looks at
// to choose its block size. An area adds itself when made and takes itself
// out when destroyed; the capture window and the region picker also drop the
// entries of an undo index. GUI thread only.
namespace pixelatorRegistry {

struct Entry
{
    const QRect *rect = nullptr;
    int tag = 0;
};

void add(const QRect *rect, int tag);
// Drops the entry of that rectangle, if any.
void remove(const QRect *rect);
// Drops every entry with that tag (an undo stack index).
void removeTag(int tag);
void clear();
const QVector<Entry> &entries();

} // namespace pixelatorRegistry
