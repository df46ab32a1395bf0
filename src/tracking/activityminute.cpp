#include "activityminute.h"

#include <QVariantMap>

namespace {

const QString kDta = QStringLiteral("dta");
const QString kKeyActivity = QStringLiteral("keyActivity");
const QString kMouseActivity = QStringLiteral("mouseActivity");
const QString kKeyStrokes = QStringLiteral("keyStrokes");
const QString kMouseClicks = QStringLiteral("mouseClicks");
const QString kCursorDistance = QStringLiteral("cursorDistance");
const QString kWheelDistance = QStringLiteral("wheelDistance");
const QString kCursorDistanceNorm = QStringLiteral("cursorDistanceNorm");
const QString kWheelDistanceNorm = QStringLiteral("wheelDistanceNorm");

} // namespace

QVariant ActivityMinute::toVariant() const
{
    return QVariantMap {
        {kDta, dta},
        {kKeyActivity, keyboardPercent},
        {kMouseActivity, mousePercent},
        {kKeyStrokes, keystrokes},
        {kMouseClicks, mouseClicks},
        {kCursorDistance, cursorDistance},
        {kWheelDistance, wheelDistance},
        {kCursorDistanceNorm, cursorDistanceNorm},
        {kWheelDistanceNorm, wheelDistanceNorm},
    };
}

ActivityMinute ActivityMinute::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    ActivityMinute minute;
    minute.dta = map.value(kDta).toDateTime();
    minute.keyboardPercent = map.value(kKeyActivity).toInt();
    minute.mousePercent = map.value(kMouseActivity).toInt();
    minute.keystrokes = map.value(kKeyStrokes).toInt();
    minute.mouseClicks = map.value(kMouseClicks).toInt();
    minute.cursorDistance = map.value(kCursorDistance).toInt();
    minute.wheelDistance = map.value(kWheelDistance).toInt();
    minute.cursorDistanceNorm = map.value(kCursorDistanceNorm).toInt();
    minute.wheelDistanceNorm = map.value(kWheelDistanceNorm).toInt();
    return minute;
}
