#pragma once

#include <QtGlobal>

// What the timer reads of the user's input: counts of the current second
// (read and reset by each tick) and totals of the current activity minute
// (read and reset when the minute is stored).
class ActivityCounter
{
public:
    virtual ~ActivityCounter() = default;

    virtual int keyCount() const = 0;
    virtual int mouseCount() const = 0;
    virtual void resetCounts() = 0;

    virtual qint64 keyboardKeystrokes() const = 0;
    virtual qint64 mouseClicks() const = 0;
    virtual int mouseCursorDistance() const = 0;
    virtual int mouseWheelDistance() const = 0;
    virtual int mouseCursorDistanceNorm() const = 0;
    virtual int mouseWheelDistanceNorm() const = 0;
    virtual void resetTotals() = 0;
};
