#include "jsonvalues.h"

#include "api/servicetime.h"
#include "core/texthelpers.h"

#include <cmath>
#include <limits>

namespace JsonValues {

int toInt(const QJsonValue &value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return fallback;
    return int(number);
}

QString toString(const QJsonValue &value, const QString &fallback)
{
    // Service text comes from other people: without bidirectional controls
    // that could reorder what it shows (a file name, a comment).
    return value.isString() ? withoutBidiControls(value.toString()) : fallback;
}

bool toBool(const QJsonValue &value, bool fallback)
{
    return value.isBool() ? value.toBool() : fallback;
}

QDateTime toUtcDateTime(const QJsonValue &value)
{
    // Read field by field: Qt's format parser looks the local time zone up
    // (a stat of /etc/localtime) for every text it reads, and the comment
    // rows read their time at each paint. Date and time are made apart: made
    // as one local time, a wall-clock time inside a daylight-saving gap would
    // be moved or lost.
    return readServiceUtcTime(value.toString());
}

QJsonObject objectFromVariant(const QVariant &variant)
{
    switch (variant.userType()) {
    case QMetaType::QJsonObject:
        return variant.toJsonObject();
    case QMetaType::QVariantMap:
        return QJsonObject::fromVariantMap(variant.toMap());
    default:
        return QJsonObject();
    }
}

} // namespace JsonValues
