#include "authitems.h"

#include <QVariantMap>

void AuthItems::fromJson(const QJsonObject &object)
{
    *this = AuthItems();
    const QJsonValue owner = object.value(QStringLiteral("owner"));
    const QJsonValue coder = object.value(QStringLiteral("coder"));
    m_isOwner = owner.isBool() && owner.toBool();
    m_isCoder = coder.isBool() && coder.toBool();
}

void AuthItems::fromVariantMap(const QVariant &variant)
{
    if (!variant.isValid())
        return;
    *this = AuthItems();
    const QVariantMap map = variant.toMap();
    m_isOwner = map.value(QStringLiteral("isOwner")).toBool();
    m_isCoder = map.value(QStringLiteral("isCoder")).toBool();
}

QVariant AuthItems::toVariantMap() const
{
    return QVariantMap {{QStringLiteral("isOwner"), m_isOwner},
                        {QStringLiteral("isCoder"), m_isCoder}};
}
