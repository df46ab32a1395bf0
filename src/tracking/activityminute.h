#pragma once

#include <QDateTime>
#include <QVariant>

// One minute of keyboard and mouse activity of a running timer, as the time
// manager counts it and the action queue stores and uploads it.
struct ActivityMinute
{
    QDateTime dta; // the time of the minute, UTC
    int keyboardPercent = 0;
    int mousePercent = 0;
    int keystrokes = 0;
    int mouseClicks = 0;
    int cursorDistance = 0;
    int wheelDistance = 0;
    int cursorDistanceNorm = 0;
    int wheelDistanceNorm = 0;

    // The stored form of an activity row of the action queue: a map with the
    // keys "dta", "keyActivity", "mouseActivity", "keyStrokes",
    // "mouseClicks", "cursorDistance", "wheelDistance", "cursorDistanceNorm"
    // and "wheelDistanceNorm".
    QVariant toVariant() const;
    // A missing key gives a null time or 0.
    static ActivityMinute fromVariant(const QVariant &variant);
};
