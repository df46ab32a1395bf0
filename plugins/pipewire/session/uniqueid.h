#pragma once

#include <QtGlobal>

// The plug-in's process-wide counter: handle tokens, device ids and thread
// names take their numbers from it, so they are unique within the process.
class UniqueId
{
public:
    // The current value, advancing the counter by one in the same atomic step.
    static qint64 next();
};
