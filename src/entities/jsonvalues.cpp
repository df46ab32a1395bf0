#include "jsonvalues.h"

#include "core/texthelpers.h"

#include <QDate>
#include <QTime>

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
    // Date and time are read apart: read as one local time, a wall-clock time
    // inside a daylight-saving gap would be moved or lost.
    const QString text = value.toString();
    if (text.size() != 19 || text.at(10) != QLatin1Char(' '))
        return QDateTime();
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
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
