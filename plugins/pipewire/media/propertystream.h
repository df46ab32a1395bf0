#pragma once

#include <QDebug>
#include <QList>
#include <QVariant>

class QDataStream;
class QObject;

// Helpers shared by the media value types that keep named values as
// dynamic properties.
namespace PropertyStream {

using Pair = QPair<QByteArray, QVariant>;

// Writes a qint32 count followed by (name, value) pairs.
void write(QDataStream &ostream, const QList<Pair> &pairs);

// Reads a count and up to that many pairs, setting each on target by name.
// Stops as soon as the stream ends or its status is no longer Ok, so a
// corrupt or truncated stream never drives the loop by its count.
void read(QDataStream &istream, QObject *target);

// The dynamic properties of object as a list of pairs, in property order.
QList<Pair> dynamicProperties(const QObject *object);

// Copies every dynamic property of source onto target.
void copyDynamicProperties(const QObject *source, QObject *target);

// Removes every dynamic property of object.
void clearDynamicProperties(QObject *object);

// True when both objects have the same dynamic property names in the same
// order with equal values.
bool equalDynamicProperties(const QObject *a, const QObject *b);

// Writes ",name=value" for every dynamic property, names sorted.
void debugDynamicProperties(QDebug &debug, const QObject *object);

} // namespace PropertyStream
