#include "entityindex.h"

#include "entitybase.h"
#include "entitycollection.h"

EntityIndex::EntityIndex(const EntityCollection &collection)
{
    const QVector<EntityBase *> &entities = collection.constList();
    m_entities.reserve(entities.size());
    for (EntityBase *entity : entities)
        m_entities.insert(entity->id(), entity); // a later row replaces an earlier one
}

EntityBase *EntityIndex::entity(int id) const
{
    return m_entities.value(id).data();
}
