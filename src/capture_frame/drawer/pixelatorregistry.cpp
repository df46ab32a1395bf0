#include "capture_frame/drawer/pixelatorregistry.h"

#include "core/globals.h"
#include "core/globals_tables.h"

#include <algorithm>

namespace pixelatorRegistry {
namespace {

QVector<Entry> &list()
{
    return Globals::instance().tables().pixelatedAreas;
}

template<typename Pred> void removeIf(Pred pred)
{
    QVector<Entry> &all = list();
    all.erase(std::remove_if(all.begin(), all.end(), pred), all.end());
}

} // namespace

void add(const QRect *rect, int tag)
{
    list().append({rect, tag});
}

void remove(const QRect *rect)
{
    removeIf([rect](const Entry &e) { return e.rect == rect; });
}

void removeTag(int tag)
{
    removeIf([tag](const Entry &e) { return e.tag == tag; });
}

void clear()
{
    list().clear();
}

const QVector<Entry> &entries()
{
    return list();
}

} // namespace pixelatorRegistry
