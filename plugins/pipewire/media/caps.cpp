#include "media/caps.h"

#include "media/propertystream.h"

#include <QDataStream>
#include <QDebug>

namespace {

void registerMetaType()
{
    static const bool registered = [] {
        qRegisterMetaType<Caps>("Caps");
        QMetaType::registerEqualsComparator<Caps>();
        QMetaType::registerDebugStreamOperator<Caps>();
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

class CapsPrivate
{
public:
    QString mimeType;
};

Caps::Caps(const QString &mimeType, QObject *parent)
    : QObject(parent)
    , d(new CapsPrivate {mimeType})
{
    registerMetaType();
}

Caps::Caps(const Caps &other)
    : QObject()
    , d(new CapsPrivate {other.d->mimeType})
{
    registerMetaType();
    update(other);
}

Caps::~Caps()
{
    delete d;
}

Caps *Caps::create(const QString &mimeType)
{
    return new Caps(mimeType);
}

Caps *Caps::create(const Caps &caps)
{
    return new Caps(caps);
}

Caps Caps::fromMap(const QVariantMap &map)
{
    Caps caps;
    if (!map.contains(QStringLiteral("mimeType")))
        return caps;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        caps.setProperty(it.key().toUtf8().constData(), it.value());
    return caps;
}

Caps &Caps::operator=(const Caps &other)
{
    if (this != &other) {
        d->mimeType = other.d->mimeType;
        clear();
        update(other);
    }
    return *this;
}

bool Caps::operator==(const Caps &other) const
{
    return PropertyStream::equalDynamicProperties(this, &other) && d->mimeType == other.d->mimeType;
}

bool Caps::operator!=(const Caps &other) const
{
    return !(*this == other);
}

Caps::operator bool() const
{
    return !d->mimeType.isEmpty();
}

QString Caps::mimeType() const
{
    return d->mimeType;
}

QVariant Caps::toVariant() const
{
    return QVariant::fromValue(*this);
}

QVariantMap Caps::toMap() const
{
    QVariantMap map {{QStringLiteral("mimeType"), d->mimeType}};
    const auto pairs = PropertyStream::dynamicProperties(this);
    for (const auto &pair : pairs)
        map[QString::fromUtf8(pair.first)] = pair.second;
    return map;
}

Caps &Caps::update(const Caps &other)
{
    if (d->mimeType == other.d->mimeType)
        PropertyStream::copyDynamicProperties(&other, this);
    return *this;
}

bool Caps::contains(const QString &property) const
{
    return dynamicPropertyNames().contains(property.toUtf8());
}

bool Caps::isCompatible(const Caps &other) const
{
    if (d->mimeType != other.d->mimeType)
        return false;
    const QList<QByteArray> own = dynamicPropertyNames();
    const QList<QByteArray> names = other.dynamicPropertyNames();
    for (const QByteArray &name : names) {
        if (!own.contains(name) || property(name.constData()) != other.property(name.constData()))
            return false;
    }
    return true;
}

void Caps::setMimeType(const QString &mimeType)
{
    const QString trimmed = mimeType.trimmed();
    if (trimmed == d->mimeType)
        return;
    d->mimeType = trimmed;
    emit mimeTypeChanged(d->mimeType);
}

void Caps::resetMimeType()
{
    setMimeType({});
}

void Caps::clear()
{
    PropertyStream::clearDynamicProperties(this);
}

QDataStream &operator<<(QDataStream &ostream, const Caps &caps)
{
    auto pairs = PropertyStream::dynamicProperties(&caps);
    pairs.prepend({QByteArrayLiteral("mimeType"), caps.mimeType()});
    PropertyStream::write(ostream, pairs);
    return ostream;
}

QDataStream &operator>>(QDataStream &istream, Caps &caps)
{
    PropertyStream::read(istream, &caps);
    return istream;
}

QDebug operator<<(QDebug debug, const Caps &caps)
{
    debug.nospace() << "Caps(mimeType=" << caps.mimeType();
    PropertyStream::debugDynamicProperties(debug, &caps);
    debug << ")";
    return debug.space();
}
