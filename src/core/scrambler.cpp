#include "scrambler.h"

#include "core/storedvariantreader.h"

#include <QDataStream>
#include <QRandomGenerator>

QByteArray scrambleBytes(const QByteArray &bytes, quint32 seed)
{
    QByteArray out = bytes;
    if (out.isEmpty())
        return out;
    QRandomGenerator generator(seed);
    char *data = out.data(); // detaches: the caller's array stays as it was
    for (int i = 0, n = out.size(); i < n; ++i)
        data[i] = char(uchar(data[i]) ^ uchar(generator.generate() >> 24));
    return out;
}

QVariant encodeCacheVariant(const QVariant &value, quint32 seed)
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << value;
    }
    return QVariant(scrambleBytes(bytes, seed));
}

QVariant decodeCacheVariant(const QVariant &stored, quint32 seed)
{
    const QByteArray bytes = scrambleBytes(stored.toByteArray(), seed);
    if (bytes.isEmpty())
        return {};
    QDataStream stream(bytes);
    // A truncated, damaged or foreign blob leaves the stream in a failed
    // state; what it read so far is not a value.
    const std::optional<QVariant> value = StoredVariantReader(stream).read();
    if (!value || stream.status() != QDataStream::Ok)
        return {};
    return *value;
}
