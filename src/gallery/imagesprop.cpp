#include "imagesprop.h"

#include "core/storedvariantreader.h"

void ImagesProp::registerType()
{
    static const int id = [] {
        const int type = qRegisterMetaType<ImagesProp>("ImagesProp");
        qRegisterMetaTypeStreamOperators<ImagesProp>("ImagesProp");
        StoredVariantReader::allowValueType("ImagesProp");
        return type;
    }();
    Q_UNUSED(id)
}

QDataStream &operator<<(QDataStream &out, const ImagesProp &prop)
{
    return out << prop.name << prop.software << prop.dateTime;
}

QDataStream &operator>>(QDataStream &in, ImagesProp &prop)
{
    return in >> prop.name >> prop.software >> prop.dateTime;
}
