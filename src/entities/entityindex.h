#pragma once

#include <QHash>
#include <QPointer>

class EntityBase;
class EntityCollection;

// The entities of a collection by id, for many lookups in a row (a reply
// that names hundreds of the collection's entities): built once in linear
// time, each lookup then costs a hash probe instead of a scan. With duplicate
// ids the highest row wins, as in EntityCollection::entityById. An entity
// deleted after the index was built is not returned; entities added later are
// not in it.
class EntityIndex
{
public:
    explicit EntityIndex(const EntityCollection &collection);

    EntityBase *entity(int id) const;
    template<typename T> T *find(int id) const { return qobject_cast<T *>(entity(id)); }

private:
    QHash<int, QPointer<EntityBase>> m_entities;
};
