#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QVariant>

#include <optional>

class QDataStream;

// The value types the stores may keep, by name; the hub holds the list of
// the process. The stores read it on their own threads, under its lock.
struct StoredValueTypes
{
    QMutex mutex;
    QSet<QByteArray> names;
};

// Reads one QVariant that a local store wrote with QDataStream, as Qt's own
// reader does, but within the bytes there are. Qt's reader reserves room for
// the element count a list announces before reading any element, so one
// damaged count in a stored blob makes it ask for gigabytes (and fail with
// std::bad_alloc); it also follows any nesting depth on the stack.
//
// Here a list, map, hash or text list may not announce more elements than
// its remaining bytes can hold, nesting stops at MaxDepth, pictures are PNG
// of at most MaxPictureSide by MaxPictureSide and MaxPicturePixels, and only
// the types the stores keep are read: containers, numbers, texts, bytes,
// dates and times, addresses, geometry, colours, key sequences and
// pictures, and the registered value types. Any other type is read as
// damaged: before a store keeps a new type, add it to isPlainType() once Qt's
// reader for it is known to read no more than the bytes it is given, or
// register it as a value type.
class StoredVariantReader
{
public:
    static constexpr int MaxDepth = 64;
    static constexpr int MaxPictureSide = 32768;
    static constexpr qint64 MaxPicturePixels = 64 * 1024 * 1024;

    explicit StoredVariantReader(QDataStream &stream);

    // Lets a store keep a registered meta type of that name whose stream
    // operators read only plain fields (texts, numbers, dates). The list is
    // the hub's (StoredValueTypes).
    static void allowValueType(const QByteArray &typeName);

    // The next value; nothing, with the stream marked corrupt, when it is
    // damaged, cut short or of a type the stores do not keep.
    std::optional<QVariant> read();

private:
    bool readValue(QVariant &value, int depth);
    bool readCount(quint32 &count, qint64 minElementSize);
    bool readList(QVariant &value, int depth);
    template<typename Map> bool readMap(QVariant &value, int depth);
    template<typename List> bool readTexts(QVariant &value);
    bool readPicture(int type, QVariant &value);
    bool readValueType(QVariant &value);
    bool ok() const;

    QDataStream &m_stream;
};
