#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

// Readers of service JSON members that fall back to a default when the
// member is missing or of another type.
namespace JsonValues {

// A whole number that fits 32 bits; fallback for fractions and other types.
int toInt(const QJsonValue &value, int fallback);
// Text without bidirectional controls (withoutBidiControls).
QString toString(const QJsonValue &value, const QString &fallback = QString());
// Only a JSON boolean counts.
bool toBool(const QJsonValue &value, bool fallback = false);
// Text of the service's date-time form "yyyy-MM-dd HH:mm:ss", read as UTC
// whatever the local time zone; anything else gives an invalid date-time.
QDateTime toUtcDateTime(const QJsonValue &value);
// The JSON object a variant holds, also in its map form; an empty object
// for anything else.
QJsonObject objectFromVariant(const QVariant &variant);

} // namespace JsonValues
