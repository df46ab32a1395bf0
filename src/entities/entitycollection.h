#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class EntityBase;

// An ordered list of entities of one kind, filled from a JSON array or from
// its cached form. The collection owns its entities: every bulk load
// (setFromJsonArray, fromVariant, reset) deletes the previous ones, so a
// pointer taken from it is valid until the next bulk load.
class EntityCollection : public QObject
{
    Q_OBJECT

public:
    // Makes a new, empty entity of the collection's kind; always called with
    // a null parent.
    using Factory = std::function<EntityBase *(QObject *parent)>;

    explicit EntityCollection(Factory factory, QObject *parent = nullptr);
    ~EntityCollection() override;

    void setFromJsonArray(const QJsonArray &array);
    void appendFromJsonArray(const QJsonArray &array);
    void appendFromJsonObject(const QJsonObject &object);
    // The signal-free core of the array loads: element i becomes row n + i.
    void appendJsonArray(const QJsonArray &array);
    // Deletes every entity between beforeAllUpdated and allUpdated; an
    // empty collection stays silent.
    void reset();

    // Searched from the last row: with duplicate ids the highest row wins.
    int indexById(int id) const;
    EntityBase *entityById(int id) const;
    int idAt(int row) const;
    EntityBase *entityAt(int row) const;
    QVector<EntityBase *> &list() { return m_entities; }
    const QVector<EntityBase *> &constList() const { return m_entities; }

    int currentId() const { return m_currentId; }
    void setCurrentId(int id) { m_currentId = id; }
    EntityBase *currentEntity() const { return entityById(m_currentId); }

    QString cacheKey() const { return m_cacheKey; }
    void setCacheKey(const QString &key) { m_cacheKey = key; }

    QVariant toVariant() const;
    void fromVariant(const QVariant &variant);

public slots:
    // Deletes every entity and empties the cache key; keeps currentId.
    virtual void clear();
    virtual void addEntity(int row, const QJsonObject &object);

signals:
    void beforeAllUpdated();
    void allUpdated();
    // First and last new row, both inclusive.
    void appendNewDataBegin(int begin, int end);
    void appendNewDataEnd();
    void entityUpdated(int row);

protected:
    EntityBase *createEntity() const { return m_factory(nullptr); }
    // Appends entity at row and relays its dataUpdated as entityUpdated(row).
    void adopt(EntityBase *entity, int row);
    void deleteEntities();

private:
    int m_currentId = -1;
    QVector<EntityBase *> m_entities;
    QString m_cacheKey;
    Factory m_factory;
};
