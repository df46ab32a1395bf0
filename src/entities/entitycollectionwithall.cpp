#include "entitycollectionwithall.h"

EntityCollectionWithAll::EntityCollectionWithAll(Factory factory, QObject *parent)
    : EntityCollection(std::move(factory), parent)
{ }

void EntityCollectionWithAll::clear()
{
    EntityCollection::clear();
    appendAllEntry();
}

void EntityCollectionWithAll::appendAllEntry()
{
    list().append(createEntity());
}
