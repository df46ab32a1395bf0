#include "entitycollection.h"

#include "entitybase.h"

#include <QVariantList>
#include <QVariantMap>

EntityCollection::EntityCollection(Factory factory, QObject *parent)
    : QObject(parent)
    , m_factory(std::move(factory))
{
    Q_ASSERT(m_factory);
}

EntityCollection::~EntityCollection()
{
    deleteEntities();
}

void EntityCollection::deleteEntities()
{
    qDeleteAll(m_entities);
    m_entities.resize(0); // keeps the capacity for the next load
}

void EntityCollection::clear()
{
    deleteEntities();
    m_cacheKey.clear();
}

void EntityCollection::adopt(EntityBase *entity, int row)
{
    m_entities.append(entity);
    connect(entity, &EntityBase::dataUpdated, this, [this, row] { emit entityUpdated(row); });
}

void EntityCollection::addEntity(int row, const QJsonObject &object)
{
    EntityBase *entity = createEntity();
    // Filled before it is connected: a dataUpdated while filling is not relayed.
    entity->fromJson(object);
    adopt(entity, row);
}

void EntityCollection::appendJsonArray(const QJsonArray &array)
{
    const int first = m_entities.size();
    m_entities.reserve(first + array.size());
    for (int i = 0; i < array.size(); ++i)
        addEntity(first + i, array.at(i).toObject());
}

void EntityCollection::setFromJsonArray(const QJsonArray &array)
{
    emit beforeAllUpdated();
    clear();
    if (!array.isEmpty())
        appendJsonArray(array);
    emit allUpdated();
}

void EntityCollection::appendFromJsonArray(const QJsonArray &array)
{
    if (array.isEmpty())
        return;
    const int first = m_entities.size();
    emit appendNewDataBegin(first, first + array.size() - 1);
    appendJsonArray(array);
    emit appendNewDataEnd();
}

void EntityCollection::appendFromJsonObject(const QJsonObject &object)
{
    if (object.isEmpty())
        return;
    const int row = m_entities.size();
    emit appendNewDataBegin(row, row);
    addEntity(row, object);
    emit appendNewDataEnd();
}

void EntityCollection::reset()
{
    if (m_entities.isEmpty())
        return;
    emit beforeAllUpdated();
    clear();
    emit allUpdated();
}

int EntityCollection::indexById(int id) const
{
    for (int row = m_entities.size() - 1; row >= 0; --row) {
        if (m_entities.at(row)->id() == id)
            return row;
    }
    return -1;
}

EntityBase *EntityCollection::entityById(int id) const
{
    const int row = indexById(id);
    return row < 0 ? nullptr : m_entities.at(row);
}

int EntityCollection::idAt(int row) const
{
    const EntityBase *entity = entityAt(row);
    return entity ? entity->id() : -1;
}

EntityBase *EntityCollection::entityAt(int row) const
{
    return row >= 0 && row < m_entities.size() ? m_entities.at(row) : nullptr;
}

QVariant EntityCollection::toVariant() const
{
    QVariantList list;
    list.reserve(m_entities.size());
    for (const EntityBase *entity : m_entities) {
        if (entity->id() != -1)
            list.append(entity->toVariant());
    }
    QVariantMap map;
    map.insert(QStringLiteral("currentId"), m_currentId);
    map.insert(QStringLiteral("list"), list);
    map.insert(QStringLiteral("cacheKey"), m_cacheKey);
    return map;
}

void EntityCollection::fromVariant(const QVariant &variant)
{
    if (!variant.isValid())
        return;
    emit beforeAllUpdated();
    clear();
    const QVariantMap map = variant.toMap();
    const QVariantList list = map.value(QStringLiteral("list")).toList();
    m_entities.reserve(m_entities.size() + list.size());
    for (const QVariant &element : list) {
        EntityBase *entity = createEntity();
        entity->fromVariant(element);
        adopt(entity, m_entities.size());
    }
    m_currentId = map.value(QStringLiteral("currentId"), -1).toInt();
    m_cacheKey = map.value(QStringLiteral("cacheKey")).toString();
    emit allUpdated();
}
