#include "entities/entitybase.h"
#include "entities/entitycollection.h"
#include "entities/entitycollectionwithall.h"

#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

#include <memory>

namespace {

// An entity with an id and a name; counts live objects so tests can see
// that a collection deletes what it owns.
class Item : public EntityBase
{
    Q_OBJECT

public:
    static int alive;
    explicit Item(QObject *parent = nullptr)
        : EntityBase(parent)
    {
        ++alive;
    }
    ~Item() override { --alive; }
    QString name;
    void pictureArrived() { emit dataUpdated(); }

public slots:
    void fromJson(const QJsonObject &object) override
    {
        m_id = object.value("id").toInt(-1);
        name = object.value("name").toString();
        if (object.contains("emitWhileFilling"))
            emit dataUpdated();
    }
    void clear() override { m_id = -1; }
    QVariant toVariant() const override { return QVariantMap {{"id", m_id}, {"name", name}}; }
    void fromVariant(const QVariant &variant) override
    {
        m_id = variant.toMap().value("id").toInt();
        name = variant.toMap().value("name").toString();
    }
};
int Item::alive = 0;

EntityBase *newItem(QObject *parent)
{
    return new Item(parent);
}

QJsonArray items(std::initializer_list<int> ids)
{
    QJsonArray array;
    for (int id : ids)
        array.append(QJsonObject {{"id", id}, {"name", QStringLiteral("n%1").arg(id)}});
    return array;
}

// Every signal of a collection as one line, in order.
struct Recorder
{
    explicit Recorder(EntityCollection *c)
    {
        QObject::connect(c, &EntityCollection::beforeAllUpdated, [this] { log << "before"; });
        QObject::connect(c, &EntityCollection::allUpdated, [this] { log << "all"; });
        QObject::connect(c, &EntityCollection::appendNewDataBegin, [this](int b, int e) {
            log << QStringLiteral("begin %1-%2").arg(b).arg(e);
        });
        QObject::connect(c, &EntityCollection::appendNewDataEnd, [this] { log << "end"; });
        QObject::connect(c, &EntityCollection::entityUpdated,
                         [this](int row) { log << QStringLiteral("updated %1").arg(row); });
    }
    QStringList log;
};

} // namespace

class TestEntityCollection : public QObject
{
    Q_OBJECT

private slots:
    void loadsAndSignals_data();
    void loadsAndSignals();
    void allEntry();
    void cachedFormRoundTrip();
    void fromVariantDefaults();
    void clearKeepsCurrentId();
    void lookups();
    void ownership();
    void nonObjectElements();
};

void TestEntityCollection::loadsAndSignals_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QJsonArray>("data");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<int>("rows");
    // Every case starts from a collection of five rows.
    QTest::newRow("set empty") << "set" << QJsonArray() << QStringList {"before", "all"} << 0;
    QTest::newRow("set two") << "set" << items({7, 8}) << QStringList {"before", "all"} << 2;
    QTest::newRow("append empty") << "append" << QJsonArray() << QStringList() << 5;
    QTest::newRow("append three") << "append" << items({6, 7, 8})
                                  << QStringList {"begin 5-7", "end"} << 8;
    QTest::newRow("append object")
        << "object" << items({6}) << QStringList {"begin 5-5", "end"} << 6;
    QTest::newRow("append empty object")
        << "object" << QJsonArray {QJsonObject()} << QStringList() << 5;
    QTest::newRow("reset") << "reset" << QJsonArray() << QStringList {"before", "all"} << 0;
}

void TestEntityCollection::loadsAndSignals()
{
    QFETCH(QString, operation);
    QFETCH(QJsonArray, data);
    QFETCH(QStringList, emitted);
    QFETCH(int, rows);
    EntityCollection collection(newItem);
    collection.setFromJsonArray(items({1, 2, 3, 4, 5}));
    Recorder recorder(&collection);
    if (operation == "set")
        collection.setFromJsonArray(data);
    else if (operation == "append")
        collection.appendFromJsonArray(data);
    else if (operation == "object")
        collection.appendFromJsonObject(data.first().toObject());
    else
        collection.reset();
    QCOMPARE(recorder.log, emitted);
    QCOMPARE(collection.constList().size(), rows);

    // Appended rows relay their picture updates with their own row.
    if (rows > 5) {
        static_cast<Item *>(collection.entityAt(rows - 1))->pictureArrived();
        QCOMPARE(recorder.log.last(), QStringLiteral("updated %1").arg(rows - 1));
    }
    // An empty collection's reset stays silent.
    EntityCollection empty(newItem);
    Recorder quiet(&empty);
    empty.reset();
    QVERIFY(quiet.log.isEmpty());
}

void TestEntityCollection::allEntry()
{
    EntityCollectionWithAll collection(newItem);
    QCOMPARE(collection.constList().size(), 0); // no All entry before the first load
    collection.setFromJsonArray(QJsonArray());
    QCOMPARE(collection.constList().size(), 1);
    QCOMPARE(collection.idAt(0), -1);
    collection.setFromJsonArray(items({10, 20}));
    QCOMPARE(collection.constList().size(), 3);
    QCOMPARE(collection.idAt(0), -1);
    QCOMPARE(collection.idAt(1), 10);

    // The All entry is never stored; restored rows follow it.
    collection.setCacheKey("projects-acme");
    const QVariant form = collection.toVariant();
    QCOMPARE(form.toMap().value("list").toList().size(), 2);
    EntityCollectionWithAll restored(newItem);
    Recorder recorder(&restored);
    restored.fromVariant(form);
    QCOMPARE(restored.constList().size(), 3);
    QCOMPARE(restored.idAt(1), 10);
    QCOMPARE(restored.cacheKey(), QStringLiteral("projects-acme"));
    static_cast<Item *>(restored.entityAt(1))->pictureArrived();
    QCOMPARE(recorder.log, (QStringList {"before", "all", "updated 1"}));
}

void TestEntityCollection::cachedFormRoundTrip()
{
    EntityCollection collection(newItem);
    collection.setFromJsonArray(items({3, 4}));
    collection.appendFromJsonObject(QJsonObject {{"name", "no id"}}); // id -1: not stored
    collection.setCurrentId(4);
    collection.setCacheKey("k");
    const QVariantMap form = collection.toVariant().toMap();
    QCOMPARE(form.value("currentId").toInt(), 4);
    QCOMPARE(form.value("cacheKey").toString(), QStringLiteral("k"));
    QCOMPARE(form.value("list").toList().size(), 2);

    EntityCollection copy(newItem);
    copy.fromVariant(form);
    QCOMPARE(copy.constList().size(), 2);
    QCOMPARE(copy.currentId(), 4);
    QCOMPARE(static_cast<Item *>(copy.currentEntity())->name, QStringLiteral("n4"));
}

void TestEntityCollection::fromVariantDefaults()
{
    EntityCollection collection(newItem);
    collection.setFromJsonArray(items({1}));
    collection.setCurrentId(1);
    Recorder recorder(&collection);
    collection.fromVariant(QVariant()); // invalid: untouched and silent
    QCOMPARE(collection.constList().size(), 1);
    QVERIFY(recorder.log.isEmpty());
    collection.fromVariant(QVariantMap {{"list", QVariantList {QVariantMap {{"id", 9}}}}});
    QCOMPARE(collection.currentId(), -1);
    QCOMPARE(collection.cacheKey(), QString());
    QCOMPARE(collection.idAt(0), 9);
}

void TestEntityCollection::clearKeepsCurrentId()
{
    EntityCollection collection(newItem);
    collection.setCacheKey("key");
    collection.setCurrentId(2);
    collection.setFromJsonArray(items({2}));
    QCOMPARE(collection.cacheKey(), QString()); // until the owner sets it again
    QCOMPARE(collection.currentId(), 2);
    QVERIFY(collection.currentEntity());
    collection.clear();
    QCOMPARE(collection.currentId(), 2);
    QVERIFY(!collection.currentEntity());
}

void TestEntityCollection::lookups()
{
    EntityCollection collection(newItem);
    collection.setFromJsonArray(items({5, 6, 5}));
    QCOMPARE(collection.indexById(5), 2); // duplicate ids: the highest row
    QCOMPARE(collection.indexById(6), 1);
    QCOMPARE(collection.indexById(99), -1);
    QVERIFY(!collection.entityById(99));
    QCOMPARE(collection.idAt(-1), -1);
    QCOMPARE(collection.idAt(3), -1);
    QVERIFY(!collection.entityAt(3));
}

void TestEntityCollection::ownership()
{
    QCOMPARE(Item::alive, 0);
    {
        EntityCollectionWithAll collection(newItem);
        collection.setFromJsonArray(items({1, 2, 3}));
        QPointer<EntityBase> first = collection.entityAt(1);
        QVERIFY(!first->parent());
        collection.setFromJsonArray(items({4}));
        QVERIFY(!first); // a bulk load deletes the previous entities
        QCOMPARE(Item::alive, 2);
    }
    QCOMPARE(Item::alive, 0); // the destructor creates no All entry
}

void TestEntityCollection::nonObjectElements()
{
    EntityCollection collection(newItem);
    Recorder recorder(&collection);
    QJsonArray array {42, "text", QJsonObject {{"id", 1}, {"emitWhileFilling", true}}};
    collection.appendFromJsonArray(array);
    QCOMPARE(collection.constList().size(), 3);
    QCOMPARE(collection.idAt(0), -1);
    // A dataUpdated while filling is not relayed.
    QCOMPARE(recorder.log, (QStringList {"begin 0-2", "end"}));
}

QTEST_APPLESS_MAIN(TestEntityCollection)
#include "tst_entitycollection.moc"
