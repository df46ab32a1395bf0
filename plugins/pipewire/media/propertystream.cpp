#include "media/propertystream.h"

#include <QDataStream>
#include <QObject>

#include <algorithm>

namespace PropertyStream {

void write(QDataStream &ostream, const QList<Pair> &pairs)
{
    ostream << qint32(pairs.size());
    for (const Pair &pair : pairs)
        ostream << pair.first << pair.second;
}

void read(QDataStream &istream, QObject *target)
{
    qint32 count = 0;
    istream >> count;
    for (qint32 i = 0; i < count; ++i) {
        if (istream.status() != QDataStream::Ok || istream.atEnd())
            return;
        QByteArray name;
        QVariant value;
        istream >> name >> value;
        if (istream.status() != QDataStream::Ok)
            return;
        target->setProperty(name.constData(), value);
    }
}

QList<Pair> dynamicProperties(const QObject *object)
{
    QList<Pair> pairs;
    const QList<QByteArray> names = object->dynamicPropertyNames();
    for (const QByteArray &name : names)
        pairs << Pair(name, object->property(name.constData()));
    return pairs;
}

void copyDynamicProperties(const QObject *source, QObject *target)
{
    const QList<QByteArray> names = source->dynamicPropertyNames();
    for (const QByteArray &name : names)
        target->setProperty(name.constData(), source->property(name.constData()));
}

void clearDynamicProperties(QObject *object)
{
    const QList<QByteArray> names = object->dynamicPropertyNames();
    for (const QByteArray &name : names)
        object->setProperty(name.constData(), QVariant());
}

bool equalDynamicProperties(const QObject *a, const QObject *b)
{
    const QList<QByteArray> names = a->dynamicPropertyNames();
    if (names != b->dynamicPropertyNames())
        return false;
    for (const QByteArray &name : names) {
        if (a->property(name.constData()) != b->property(name.constData()))
            return false;
    }
    return true;
}

void debugDynamicProperties(QDebug &debug, const QObject *object)
{
    QList<QByteArray> names = object->dynamicPropertyNames();
    std::sort(names.begin(), names.end());
    for (const QByteArray &name : names)
        debug << "," << name.constData() << "=" << object->property(name.constData());
}

} // namespace PropertyStream
