#pragma once

#include <QDateTime>
#include <QLatin1String>
#include <QString>

// The service's times, "yyyy-MM-dd HH:mm:ss" in UTC, read by hand: a list
// reply holds hundreds and the general parser is slow. separators: what may
// stand between the date and the time. Null for any other shape or for an
// impossible date or time.
QDateTime readServiceUtcTime(const QString &text, QLatin1String separators = QLatin1String(" "));
