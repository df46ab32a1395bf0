#include "storedvariantreader.h"

#include "core/globals.h"
#include "core/globals_tables.h"

#include <QBitmap>
#include <QDataStream>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QPixmap>
#include <QSet>

namespace {

// The smallest serialised forms: a variant is at least its type and null
// flag, a text at least its length.
constexpr qint64 kVariantMinSize = 5;
constexpr qint64 kTextMinSize = 4;

// Types that Qt's own reader reads in bounded steps of the bytes there are.
bool isPlainType(quint32 type)
{
    switch (type) {
    case QMetaType::UnknownType: // an invalid variant
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QBitArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QLocale:
    case QMetaType::QUuid:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QColor:
    case QMetaType::QKeySequence:
        return true;
    default:
        return false;
    }
}

StoredValueTypes &valueTypes()
{
    return Globals::instance().tables().storedValueTypes;
}

bool isPictureSize(const QSize &size)
{
    return size.isValid() && !size.isEmpty() && size.width() <= StoredVariantReader::MaxPictureSide
        && size.height() <= StoredVariantReader::MaxPictureSide
        && qint64(size.width()) * size.height() <= StoredVariantReader::MaxPicturePixels;
}

} // namespace

StoredVariantReader::StoredVariantReader(QDataStream &stream)
    : m_stream(stream)
{ }

void StoredVariantReader::allowValueType(const QByteArray &typeName)
{
    QMutexLocker lock(&valueTypes().mutex);
    valueTypes().names.insert(typeName);
}

std::optional<QVariant> StoredVariantReader::read()
{
    QVariant value;
    if (!m_stream.device() || !readValue(value, 0)) {
        m_stream.setStatus(QDataStream::ReadCorruptData);
        return std::nullopt;
    }
    return value;
}

bool StoredVariantReader::ok() const
{
    return m_stream.status() == QDataStream::Ok;
}

bool StoredVariantReader::readValue(QVariant &value, int depth)
{
    QIODevice *device = m_stream.device();
    const qint64 start = device->pos();
    quint32 type = 0;
    qint8 isNull = 0;
    m_stream >> type >> isNull;
    if (!ok() || depth > MaxDepth)
        return false;
    switch (type) {
    case QMetaType::QVariantList:
        return readList(value, depth);
    case QMetaType::QVariantMap:
        return readMap<QVariantMap>(value, depth);
    case QMetaType::QVariantHash:
        return readMap<QVariantHash>(value, depth);
    case QMetaType::QStringList:
        return readTexts<QStringList>(value);
    case QMetaType::QByteArrayList:
        return readTexts<QByteArrayList>(value);
    case QMetaType::QPixmap:
    case QMetaType::QImage:
    case QMetaType::QBitmap:
        return readPicture(int(type), value);
    case QMetaType::User:
        return readValueType(value);
    default:
        break;
    }
    if (!isPlainType(type) || !device->seek(start))
        return false;
    m_stream >> value;
    return ok();
}

bool StoredVariantReader::readValueType(QVariant &value)
{
    // A user type is recorded by its name (with its terminating zero).
    QByteArray name;
    m_stream >> name;
    if (!ok() || !name.endsWith('\0'))
        return false;
    name.chop(1);
    {
        QMutexLocker lock(&valueTypes().mutex);
        if (!valueTypes().names.contains(name))
            return false;
    }
    const int type = QMetaType::type(name.constData());
    if (type == QMetaType::UnknownType)
        return false;
    QVariant read(type, nullptr);
    if (!QMetaType::load(m_stream, type, read.data()) || !ok())
        return false;
    value = read;
    return true;
}

bool StoredVariantReader::readCount(quint32 &count, qint64 minElementSize)
{
    m_stream >> count;
    return ok() && qint64(count) <= m_stream.device()->bytesAvailable() / minElementSize;
}

bool StoredVariantReader::readList(QVariant &value, int depth)
{
    quint32 count = 0;
    if (!readCount(count, kVariantMinSize))
        return false;
    QVariantList list;
    list.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        QVariant element;
        if (!readValue(element, depth + 1))
            return false;
        list.append(element);
    }
    value = QVariant::fromValue(list);
    return true;
}

template<typename Map> bool StoredVariantReader::readMap(QVariant &value, int depth)
{
    quint32 count = 0;
    if (!readCount(count, kTextMinSize + kVariantMinSize))
        return false;
    Map map;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        m_stream >> key;
        QVariant element;
        if (!ok() || !readValue(element, depth + 1))
            return false;
        map.insert(key, element);
    }
    value = QVariant::fromValue(map);
    return true;
}

template<typename List> bool StoredVariantReader::readTexts(QVariant &value)
{
    quint32 count = 0;
    if (!readCount(count, kTextMinSize))
        return false;
    List list;
    list.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        typename List::value_type text;
        m_stream >> text;
        if (!ok())
            return false;
        list.append(text);
    }
    value = QVariant::fromValue(list);
    return true;
}

// Qt's form of a picture: a marker (0 for a null picture), then PNG.
bool StoredVariantReader::readPicture(int type, QVariant &value)
{
    qint32 marker = 0;
    m_stream >> marker;
    if (!ok())
        return false;
    QImage image;
    if (marker != 0) {
        QImageReader reader(m_stream.device(), "png");
        if (!isPictureSize(reader.size()))
            return false;
        image = reader.read();
        if (image.isNull())
            return false;
    }
    if (type == QMetaType::QImage) {
        value = image;
    } else if (type == QMetaType::QBitmap) {
        value = QBitmap::fromImage(image);
    } else if (image.isNull()) {
        value = QPixmap();
    } else {
        value = image.depth() == 1 ? QPixmap(QBitmap::fromImage(image)) : QPixmap::fromImage(image);
    }
    return true;
}
